#pragma once
// Reads a registry export file (.reg) into the changes it describes, checking the whole file
// before anything is written: "REGEDIT4" (8-bit text, UTF-8 or else Latin-1) and
// "Windows Registry Editor Version 5.00" (UTF-16LE with its byte-order mark, or UTF-8).
//
//   [HKEY_CURRENT_USER\Software\Key]        create the key           (HKCU, HKLM and their long names)
//   [-HKEY_CURRENT_USER\Software\Key]       delete it with everything below
//   "Name"="text"   @="text"                string (\\ and \" escaped)
//   "Name"=dword:0000002a                   32-bit number
//   "Name"=hex:01,02,...   hex(2): hex(7): hex(<type>):   bytes of that type; "\" continues a line
//   "Name"=-                                delete the value
//   ; comment, blank lines
//
// A string, hex(2) or hex(7) of a REGEDIT4 file is 8-bit text and is stored as UTF-16LE, as the
// registry keeps it.

#include "Registry.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct RegFileResult
{
    bool ok = false;
    int errorLine = 0;  // 1-based line of the first fault, 0 for the header or the encoding
    QString error;
    std::vector<platform::RegBatchOp> ops;
};

RegFileResult parseRegFile(const QByteArray &bytes);
