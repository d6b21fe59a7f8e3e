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
    {181, "The accelerator's driver is missing or not running. Repair it now?"},
    {182, "Repairing the accelerator's driver..."},
    {183, "The driver could not be repaired."},
    {184, "The driver was repaired. Restart the computer to finish."},
    {185, "Do not show this again"},
};

// Simplified Chinese.
const Text kChinese[] = {
    {132, "拨号连接"},
    {143, "%1"},
    {159, "无法读取配置文件 %1（错误 %2，第 %3 行，第 %4 列）。\n%5\n%6"},
    {146, "加速器驱动没有响应。请重新安装加速器后再启动。"},
    {180, "Brannic 网络加速器"},
    {181, "加速器驱动缺失或未运行。现在修复吗？"},
    {182, "正在修复加速器驱动……"},
    {183, "驱动修复失败。"},
    {184, "驱动已修复。请重启计算机以完成修复。"},
    {185, "不再显示"},
};

struct Table
{
    std::uint16_t languageId;
    const Text *texts;
    std::size_t count;
};

const Table kTables[] = {
    {wincode::LANGID_EN_US, kEnglish, sizeof kEnglish / sizeof kEnglish[0]},
    {wincode::LANGID_ZH_CN, kChinese, sizeof kChinese / sizeof kChinese[0]},
};

struct MuiState
{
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
        s.language = table->languageId;
    }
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
    const QString caption = LoadString(143).arg(ProductName());
    if (mui().handler)
        return mui().handler(caption, text, style);
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return IDOK_;
}
