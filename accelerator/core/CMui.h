#pragma once
// The program's texts and message boxes. Texts come from string tables compiled in per language
// id; a language without a table falls back to the user's default language, then to English.
// The windows are Qt's, so there are no window classes to register: InitGlobal and SetLanguage
// keep their place in start-up and load the texts.

#include <QString>

#include <cstdint>
#include <functional>

class CMui
{
public:
    // Message box styles and answers, as Windows numbers them.
    enum : std::uint32_t { MB_OK_ = 0, MB_YESNO_ = 4, MB_ICONERROR_ = 0x10, MB_ICONQUESTION_ = 0x20, MB_ICONWARNING_ = 0x30, MB_ICONINFORMATION_ = 0x40 };
    enum : int { IDOK_ = 1, IDCANCEL_ = 2, IDYES_ = 6, IDNO_ = 7 };

    // (caption, text, style) -> answer. The program installs its dialog; without one the box is
    // written to stderr and answered IDOK.
    using MessageBoxHandler = std::function<int(const QString &caption, const QString &text, std::uint32_t style)>;

    static void InitGlobal();
    // Id 0 releases the texts (exit). An id without a table takes the default table.
    static void SetLanguage(std::uint16_t languageId);
    static std::uint16_t CurrentLanguage();
    static bool HasTable(std::uint16_t languageId);
    static void LoadProductName();
    static QString ProductName();
    // The string of the current table, or "Load <id> Failed!".
    static QString LoadString(std::uint32_t id);

    static int ShowMessageBox(const QString &text, std::uint32_t style);
    static void SetMessageBoxHandler(MessageBoxHandler handler);
};
