/*
 * Builds the widget trees of two forms and fills in their texts. Each setupUi sizes the form it is
 * given, installs one style sheet on it, creates the children under Qt parents, places them in
 * layouts, and ends with its retranslateUi, which writes the captions through the pointers just
 * stored. Object names hold the parts together, because the # selectors in the style sheets match
 * them. So setupUi runs once per form and comes first; retranslateUi can be repeated afterwards,
 * for instance when the language changes.
 */
#include "WebDiskForms.h"

#include "FormAddress.h"
#include "GifButton.h"
#include "WidgetAnnouncement.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The name has to match the # selectors letter for letter: a misspelt one gives no error, the
// button just loses its style. The parent owns the returned button, but the caller still has to
// add it to a layout.
QPushButton *toolButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Looks the source up in the translators installed at the time of the call, with the form's name
// as context. Without a match the source itself comes back, so the Chinese captions appear when no
// translation is loaded. The returned string does not follow a later language change.
QString text(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

} // namespace

// ---- the recycle bin -----------------------------------------------------------------------------

void Ui_FormRecycle::setupUi(QWidget *form)
{
    // A name the caller has already given the form is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("FormRecycle"));
    form->resize(574, 300);
    // The 20px of left padding keeps each caption clear of the picture painted at the left as a
    // background. The state rules change only colour or picture and inherit the rest from the base
    // rule. Rules of equal weight are settled by order, so :disabled has to stay after :hover. The
    // delete button has no picture here because it gets a QIcon below.
    form->setStyleSheet(QStringLiteral(
        "#m_pushButtonBack,#m_pushButtonRestore,#m_pushButtonDelete{color:#616f7d;background-repeat:no-repeat;"
        "background-position:left;padding-left:20px;border:0px;background-color:transparent;}"
        "#m_pushButtonBack:hover,#m_pushButtonRestore:hover,#m_pushButtonDelete:hover{color:#2e527e;}"
        "#m_pushButtonBack:disabled,#m_pushButtonRestore:disabled,#m_pushButtonDelete:disabled{color:#a6b3c0;}"
        "#m_pushButtonBack{background-image:url(:/resources/mainMenu/return-left.png);}"
        "#m_pushButtonBack:hover{background-image:url(:/resources/mainMenu/return-left-hover.png);}"
        "#m_pushButtonRestore{background-image:url(:/resources/mainMenu/还原-static.png);}"
        "#m_pushButtonRestore:hover{background-image:url(:/resources/mainMenu/还原-hover.png);}"
        "#m_pushButtonRestore:disabled{background-image:url(:/resources/mainMenu/还原-disable.png);}"));
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(16, 0, 16, 16);
    widget = new QWidget(form);
    widget->setObjectName(QStringLiteral("widget"));
    // Equal minimum and maximum pin the bar at 40px, which its content fills exactly: 5px margin +
    // 30px button + 5px margin. Change one of these numbers and the others must follow.
    widget->setMinimumHeight(40);
    widget->setMaximumHeight(40);
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(20);
    horizontalLayout->setContentsMargins(0, 5, 0, 5);
    m_pushButtonBack = toolButton(widget, "m_pushButtonBack");
    m_pushButtonBack->setMinimumHeight(30);
    // A widget's own sheet wins over those of its ancestors, so 21px replaces the form's 20px for
    // this button alone, while colour and picture still come from the form. The restore button
    // does the same with 18px.
    m_pushButtonBack->setStyleSheet(QStringLiteral("padding-left:21px;"));
    m_pushButtonRestore = toolButton(widget, "m_pushButtonRestore");
    m_pushButtonRestore->setMinimumHeight(30);
    m_pushButtonRestore->setStyleSheet(QStringLiteral("padding-left:18px;"));
    m_pushButtonDelete = toolButton(widget, "m_pushButtonDelete");
    m_pushButtonDelete->setMinimumHeight(30);
    // An icon is drawn beside the caption and is out of reach of the background rules, so hovering
    // changes only this button's text colour.
    m_pushButtonDelete->setIcon(QIcon(QStringLiteral(":/resources/mainMenu/delete.png")));
    m_pushButtonDelete->setIconSize(QSize(19, 19));
    // The expanding spacer takes up the spare width and so keeps the three buttons together at the
    // left.
    horizontalSpacer = new QSpacerItem(292, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addWidget(m_pushButtonBack);
    horizontalLayout->addWidget(m_pushButtonRestore);
    horizontalLayout->addWidget(m_pushButtonDelete);
    horizontalLayout->addItem(horizontalSpacer);
    widget_2 = new QWidget(form);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    horizontalLayout_2 = new QHBoxLayout(widget_2);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    m_tableWidget = new QTableWidget(widget_2);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    horizontalLayout_2->addWidget(m_tableWidget);
    // The order of these calls sets top to bottom. The bar cannot grow, so added height goes to
    // the table: at the initial 574 x 300 it gets 300 - 40 - 16 = 244px of height and 574 - 32 =
    // 542px of width.
    verticalLayout->addWidget(widget);
    verticalLayout->addWidget(widget_2);
    // Has to come last, since it dereferences the three buttons created above.
    retranslateUi(form);
}

void Ui_FormRecycle::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    m_pushButtonBack->setText(text("FormRecycle", "返回"));
    m_pushButtonRestore->setText(text("FormRecycle", "还原"));
    m_pushButtonDelete->setText(text("FormRecycle", "删除"));
}

// ---- the project web disk ------------------------------------------------------------------------

void Ui_FormSkyDrive_offline::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("FormSkyDrive_offline"));
    form->resize(682, 371);
    // Declarations only, without braces, because the rule that receives them through %1 supplies
    // the braces.
    const QString button = QStringLiteral("background:#f3f6f9;color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;"
                                          "padding-left:10px;padding-right:10px;");
    // arg() replaces %1, so any other percent sign followed by a digit in this text would be taken
    // for a place marker too. The QLabel rule names no object and therefore reaches labels at any
    // depth below the form, not just the selection count.
    form->setStyleSheet(QStringLiteral(
        "#m_pushButtonUpload,#m_pushButtonDelete{%1}"
        "#m_pushButtonUpload:hover,#m_pushButtonDelete:hover{background:#e9eef4;color:#6f7d95;border:1px solid #c2cbda;"
        "border-radius:1px;padding-left:10px;padding-right:10px;}"
        "#m_pushButtonUpload:disabled,#m_pushButtonDelete:disabled{background:#f8f9f9;color:#b2b8c2;border:1px solid #e8eaed;"
        "border-radius:1px;padding-left:10px;padding-right:10px;}"
        "QLabel{color:#6f7d95;}"
        "#m_pushButtonTransListCover{border:0px;background:#596474;color:#ffffff;border-top-right-radius:2px;"
        "border-bottom-right-radius:2px;padding-left:10px;padding-right:10px;}").arg(button));
    // The outer layout has no margins and a single child, so that container covers the whole form;
    // the three bands are stacked inside it.
    horizontalLayout = new QHBoxLayout(form);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_widget_OfflineSkyDrive = new QWidget(form);
    m_widget_OfflineSkyDrive->setObjectName(QStringLiteral("m_widget_OfflineSkyDrive"));
    horizontalLayout->addWidget(m_widget_OfflineSkyDrive);
    verticalLayout = new QVBoxLayout(m_widget_OfflineSkyDrive);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_widget_OfflineSkyDrive_1 = new QWidget(m_widget_OfflineSkyDrive);
    m_widget_OfflineSkyDrive_1->setObjectName(QStringLiteral("m_widget_OfflineSkyDrive_1"));
    horizontalLayout_2 = new QHBoxLayout(m_widget_OfflineSkyDrive_1);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(10);
    horizontalLayout_2->setContentsMargins(15, 0, 15, 0);
    m_pushButtonUpload = toolButton(m_widget_OfflineSkyDrive_1, "m_pushButtonUpload");
    m_pushButtonUpload->setFixedHeight(28);
    m_pushButtonDelete = toolButton(m_widget_OfflineSkyDrive_1, "m_pushButtonDelete");
    m_pushButtonDelete->setFixedHeight(28);
    m_pushButtonDownload = toolButton(m_widget_OfflineSkyDrive_1, "m_pushButtonDownload");
    m_pushButtonDownload->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_pushButtonDownload->setMinimumHeight(30);
    m_pushButtonCommitJob = toolButton(m_widget_OfflineSkyDrive_1, "m_pushButtonCommitJob");
    m_pushButtonCommitJob->setMinimumHeight(30);
    // Address and search share one box with its own layout, so hiding or moving the box affects
    // both.
    m_widgetAddressAndSearch = new QWidget(m_widget_OfflineSkyDrive_1);
    m_widgetAddressAndSearch->setObjectName(QStringLiteral("m_widgetAddressAndSearch"));
    horizontalLayout_4 = new QHBoxLayout(m_widgetAddressAndSearch);
    horizontalLayout_4->setSpacing(10);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    m_widgetOfflineSkyDriveAddress = new FormAddress_offline(m_widgetAddressAndSearch);
    m_widgetOfflineSkyDriveAddress->setObjectName(QStringLiteral("m_widgetOfflineSkyDriveAddress"));
    // Only the address can widen within the box: its horizontal policy is Preferred, while the
    // search field's is Fixed with a minimum of 150px.
    m_widgetOfflineSkyDriveAddress->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_widgetOfflineSkyDriveAddress->setMinimumHeight(28);
    m_widgetOfflineSkyDriveAddress->setMaximumHeight(28);
    m_widgetOfflineSkyDriveSearch = new FormSkyDriveSearch(m_widgetAddressAndSearch);
    m_widgetOfflineSkyDriveSearch->setObjectName(QStringLiteral("m_widgetOfflineSkyDriveSearch"));
    m_widgetOfflineSkyDriveSearch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_widgetOfflineSkyDriveSearch->setMinimumSize(150, 28);
    m_widgetOfflineSkyDriveSearch->setMaximumHeight(28);
    horizontalLayout_4->addWidget(m_widgetOfflineSkyDriveAddress);
    horizontalLayout_4->addWidget(m_widgetOfflineSkyDriveSearch);
    // The list order is the order from left to right. The casts are needed because a braced list
    // in a range-for must have one element type, and QPushButton * and QWidget * differ.
    for (QWidget *w : {static_cast<QWidget *>(m_pushButtonUpload), static_cast<QWidget *>(m_pushButtonDelete),
                       static_cast<QWidget *>(m_pushButtonDownload), static_cast<QWidget *>(m_pushButtonCommitJob),
                       m_widgetAddressAndSearch})
        horizontalLayout_2->addWidget(w);
    verticalLayout->addWidget(m_widget_OfflineSkyDrive_1);

    m_widget_OfflineSkyDrive_2 = new QWidget(m_widget_OfflineSkyDrive);
    m_widget_OfflineSkyDrive_2->setObjectName(QStringLiteral("m_widget_OfflineSkyDrive_2"));
    horizontalLayout_3 = new QHBoxLayout(m_widget_OfflineSkyDrive_2);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(14, 0, 14, 0);
    // A table expands in both directions by default and its band passes that on to the layout, so
    // this middle band takes the extra height when the form grows.
    m_tableWidget = new QTableWidget(m_widget_OfflineSkyDrive_2);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    horizontalLayout_3->addWidget(m_tableWidget);
    verticalLayout->addWidget(m_widget_OfflineSkyDrive_2);

    m_widget_OfflineSkyDrive_3 = new QWidget(m_widget_OfflineSkyDrive);
    m_widget_OfflineSkyDrive_3->setObjectName(QStringLiteral("m_widget_OfflineSkyDrive_3"));
    horizontalLayout_5 = new QHBoxLayout(m_widget_OfflineSkyDrive_3);
    horizontalLayout_5->setSpacing(0);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    widgetTransBtn = new QWidget(m_widget_OfflineSkyDrive_3);
    widgetTransBtn->setObjectName(QStringLiteral("widgetTransBtn"));
    horizontalLayout_6 = new QHBoxLayout(widgetTransBtn);
    horizontalLayout_6->setSpacing(0);
    horizontalLayout_6->setContentsMargins(0, 0, 16, 0);
    // toolButton creates plain QPushButton objects, so this one sets its name and cursor by hand;
    // the name is what the dark cover rule in the style sheet matches.
    m_pushButtonTransListCover = new GifButton(widgetTransBtn);
    m_pushButtonTransListCover->setObjectName(QStringLiteral("m_pushButtonTransListCover"));
    m_pushButtonTransListCover->setFixedHeight(28);
    m_pushButtonTransListCover->setCursor(Qt::PointingHandCursor);
    horizontalLayout_6->addWidget(m_pushButtonTransListCover);
    widget_Annoncement = new WidgetAnnouncement(m_widget_OfflineSkyDrive_3);
    widget_Annoncement->setObjectName(QStringLiteral("widget_Annoncement"));
    // With no vertical margins around it, this fixed size makes the bottom band at least 44px high
    // while the widget is shown.
    widget_Annoncement->setFixedSize(427, 44);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_widgetSelectedNum = new QWidget(m_widget_OfflineSkyDrive_3);
    m_widgetSelectedNum->setObjectName(QStringLiteral("m_widgetSelectedNum"));
    // No margins are set on this layout, so it keeps the style's defaults, and the label stands a
    // little away from the right edge.
    horizontalLayout_7 = new QHBoxLayout(m_widgetSelectedNum);
    m_labelSelectedNum = new QLabel(m_widgetSelectedNum);
    m_labelSelectedNum->setObjectName(QStringLiteral("m_labelSelectedNum"));
    horizontalLayout_7->addWidget(m_labelSelectedNum);
    horizontalLayout_5->addWidget(widgetTransBtn);
    horizontalLayout_5->addWidget(widget_Annoncement);
    // Sitting between the announcement and the count, the spacer pushes the count to the right end
    // of the band.
    horizontalLayout_5->addItem(horizontalSpacer);
    horizontalLayout_5->addWidget(m_widgetSelectedNum);
    verticalLayout->addWidget(m_widget_OfflineSkyDrive_3);

    retranslateUi(form);
}

// The context string must stay equal to the one in the translation files, or the lookups fall back
// to the Chinese source.
void Ui_FormSkyDrive_offline::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QStringLiteral("Form"));
    m_pushButtonUpload->setText(text("FormSkyDrive_offline", "上传"));
    m_pushButtonDelete->setText(text("FormSkyDrive_offline", "删除"));
    m_pushButtonDownload->setText(text("FormSkyDrive_offline", "下载"));
    m_pushButtonCommitJob->setText(text("FormSkyDrive_offline", "提交任务"));
    m_pushButtonTransListCover->setText(text("FormSkyDrive_offline", "传输列表"));
    // This literal does not pass through text(), and another call writes it again over whatever
    // the label shows by then.
    m_labelSelectedNum->setText(QStringLiteral("TextLabel"));
}
