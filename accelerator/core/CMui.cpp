/*
 * Supplies the user-visible texts in English and Simplified Chinese and shows message boxes with
 * them. SetLanguage picks one of the constant tables and stores it in a shared state, from which
 * LoadString and the product name are then served. Without a chosen table, texts come from the
 * English one. The product name is a cached copy, so it has to be loaded again whenever the table
 * changes. Message boxes go to an installed handler, or to stderr when there is none.
 */
#include "CMui.h"

#include "AccWinCodes.h"
#include "CMeta.h"

#include <cstdio>

namespace {

struct Text
{
    std::uint32_t id;
    const char *text; // UTF-8
};

// English.
const Text kEnglish[] = {
    {132, "Dial-up connections"},
    {143, "%1"},
    {159, "The profiles file %1 cannot be read (error %2, line %3, column %4).\n%5\n%6"},
    {146, "The accelerator's driver does not respond. Reinstall the accelerator, then start it again."},
    {180, "Brannic Accelerator"},
    {198, "%1: driver repair"},
    {199, "The network driver of %1 is missing or damaged, so %1 cannot speed up your connections."},
    {200, "Repair the driver of %1 now (administrator rights are needed)"},
    {201, "The driver of %1 has been repaired. Restart the computer now to finish?"},
    {202, "The driver could not be repaired. Reinstall the accelerator, then start it again."},
    {203, "Not now"},
    {204, "Not now, and do not offer it again"},
    {205, "%1 has no private folder for its sockets (%2): it starts without knowing whether it runs already, "
          "and cannot reach its driver, which listens in that folder."},
    {206, "%1 cannot take its single-instance lock (%2), so it cannot tell whether it runs already: it does not "
          "start."},
};

// Simplified Chinese.
const Text kChinese[] = {
    {132, "拨号连接"},
    {143, "%1"},
    {159, "无法读取配置文件 %1（错误 %2，第 %3 行，第 %4 列）。\n%5\n%6"},
    {146, "加速器驱动没有响应。请重新安装加速器后再启动。"},
    {180, "Brannic 网络加速器"},
    {198, "%1：修复驱动"},
    {199, "%1 的网络驱动缺失或已损坏，%1 无法为您的连接加速。"},
    {200, "现在修复 %1 的驱动（需要管理员权限）"},
    {201, "%1 的驱动已修复。现在重启计算机以完成修复吗？"},
    {202, "驱动修复失败。请重新安装加速器后再启动。"},
    {203, "以后再说"},
    {204, "以后再说，且不再提示"},
    {205, "%1 没有仅本用户可用的套接字文件夹（%2）：启动时无法得知是否已在运行，"
          "也无法连接在该文件夹中监听的驱动。"},
    {206, "%1 无法取得单实例锁（%2），无法得知是否已在运行：本次不启动。"},
};

struct Table
{
    std::uint16_t languageId;
    const Text *texts;
    std::size_t count;
};

// The US English row must stay: SetLanguage, LoadString and LoadProductName use it as their last
// resort and do not check for null after it.
const Table kTables[] = {
    {wincode::LANGID_EN_US, kEnglish, sizeof kEnglish / sizeof kEnglish[0]},
    {wincode::LANGID_ZH_CN, kChinese, sizeof kChinese / sizeof kChinese[0]},
};

struct MuiState
{
    // Null means no language is chosen; CurrentLanguage then reports 0, whatever the language
    // field still holds.
    const Table *table = nullptr;
    std::uint16_t language = 0;
    QString productName;
    CMui::MessageBoxHandler handler;
};

MuiState &mui()
{
    static MuiState s;
    return s;
}

const Table *findTable(std::uint16_t id)
{
    for (const Table &t : kTables)
        if (t.languageId == id)
            return &t;
    return nullptr;
}

} // namespace

void CMui::InitGlobal() {}

bool CMui::HasTable(std::uint16_t languageId)
{
    return findTable(languageId) != nullptr;
}

// Tries the requested language, then the user's default, then US English. For 0x0407 with
// LANG=zh_CN.UTF-8 the first search fails and the second gives the Chinese table. An id of 0
// clears the choice instead.
void CMui::SetLanguage(std::uint16_t languageId)
{
    MuiState &s = mui();
    s.table = nullptr;
    if (languageId != 0) {
        const Table *table = findTable(languageId);
        if (!table)
            table = findTable(CMeta::UserDefaultLangID());
        if (!table)
            table = findTable(wincode::LANGID_EN_US);
        s.table = table;
        // Stores the language of the table found, not the one requested, so CurrentLanguage tells
        // what is really shown.
        s.language = table->languageId;
    }
    // Must come after the table is set, and also runs for 0, which brings back the English product
    // name.
    LoadProductName();
}

std::uint16_t CMui::CurrentLanguage()
{
    return mui().table ? mui().language : 0;
}

QString CMui::LoadString(std::uint32_t id)
{
    const Table *table = mui().table ? mui().table : findTable(wincode::LANGID_EN_US);
    for (std::size_t i = 0; i < table->count; ++i)
        if (table->texts[i].id == id)
            return QString::fromUtf8(table->texts[i].text);
    // An id missing from the current table is not looked up in the other one, so a new text needs
    // a row in both. The visible message names the id: 999 gives "Load 999 Failed!".
    return QStringLiteral("Load %1 Failed!").arg(id);
}

void CMui::LoadProductName()
{
    const Table *table = mui().table ? mui().table : findTable(wincode::LANGID_EN_US);
    for (std::size_t i = 0; i < table->count; ++i)
        if (table->texts[i].id == 180) {
            mui().productName = QString::fromUtf8(table->texts[i].text);
            return;
        }
}

QString CMui::ProductName()
{
    return mui().productName;
}

void CMui::SetMessageBoxHandler(MessageBoxHandler handler)
{
    mui().handler = std::move(handler);
}

int CMui::ShowMessageBox(const QString &text, std::uint32_t style)
{
    // Text 143 is a pattern whose %1 takes the product name. Before the first LoadProductName that
    // name is empty, and so is the caption.
    const QString caption = LoadString(143).arg(ProductName());
    if (mui().handler)
        return mui().handler(caption, text, style);
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    // Without a handler nobody is asked, and the caller goes on as if OK had been pressed.
    return IDOK_;
}
