#pragma once
// File-backed registry store (plain C++17).
