/*
 * Builds a project list page whose columns, sort keys and paging behaviour are fixed by one
 * settings record handed to the base class.
 */
#include "FormOperate.h"

namespace {

ProjectListPage::Look_c operateLook()
{
    ProjectListPage::Look_c look;
    look.columns = 1;
    look.cardColumnWidth = 830;
    look.refreshButtonShown = false;
    // Positions count from 0, and positions 4 and 5 share the key OWNER_ID.
    look.sortKeys = QStringList{QStringLiteral("PROJECT_SEQ_ID"), QStringLiteral("PROJECT_NAME"), QStringLiteral("RENDER_TYPE"),
                     QStringLiteral("STATUS"),         QStringLiteral("OWNER_ID"),     QStringLiteral("OWNER_ID"),
                     QStringLiteral("CREATE_TIME")};
    look.enterAsksFirstPage = true;
    look.emptyBoxPreviousIsCurrent = true;
    return look;
}

} // namespace

FormOperate::FormOperate(QWidget *parent)
    : ProjectListPage(operateLook(), "FormOperate", parent)
{
}
