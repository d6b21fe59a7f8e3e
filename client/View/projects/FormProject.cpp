/*
 * Sets up the shared ProjectListPage with one fixed look, which projectLook builds before the base
 * class is constructed; the only state added here is the job list's sort, stored by the slot and
 * read through the getters.
 */
#include "FormProject.h"

namespace {

ProjectListPage::Look_c projectLook()
{
    ProjectListPage::Look_c look;
    look.columns = 2;
    look.cardColumnWidth = 820;
    look.refreshButtonShown = true;
    look.hasCreateButton = true;
    look.sortKeys = QStringList{QStringLiteral("PROJECT_SEQ_ID"), QStringLiteral("PROJECT_NAME"), QStringLiteral("RENDER_TYPE"),
                     QStringLiteral("STATUS"), QStringLiteral("OWNER_ID"), QStringLiteral("BEGIN_TIME")};
    return look;
}

} // namespace

FormProject::FormProject(QWidget *parent)
    : ProjectListPage(projectLook(), "FormProject", parent)
{
}

void FormProject::slotReturnOfflineTaskSortInfo(QString column, QString desc)
{
    m_jobSortColumn = column;
    m_jobSortOrder = desc;
}
