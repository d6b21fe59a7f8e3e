/*
 * These classes are plain holders of pointers, not widgets: the caller supplies the form, and
 * setupUi fills the members with children built inside it. Until then every member is null, so
 * other access has to wait for setupUi. Neither class has a destructor; the form deletes its
 * children, after which the pointers must not be used.
 */
#pragma once
// The widget trees of the recycle bin and of the project web disk: names, sizes, texts and style
// sheets. The screens reach their widgets through these members and join their button slots by name.

class FormAddress_offline;
// Names are enough for pointer members; a source file that calls into one of these widgets has to
// include its header.
class FormSkyDriveSearch;
class GifButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTableWidget;
class QVBoxLayout;
class QWidget;
class WidgetAnnouncement;

class Ui_FormRecycle
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *m_pushButtonBack = nullptr;
    QPushButton *m_pushButtonRestore = nullptr;
    QPushButton *m_pushButtonDelete = nullptr;
    // Not a QObject, so it has no parent; the layout owns it once it has been added.
    QSpacerItem *horizontalSpacer = nullptr;
    QWidget *widget_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QTableWidget *m_tableWidget = nullptr;

    // Pass a form without a layout, since a widget accepts only one.
    void setupUi(QWidget *FormRecycle);
    void retranslateUi(QWidget *FormRecycle);
};

// Three bands stacked by verticalLayout: buttons with address and search in _1, the table in _2,
// transfer button, announcement and selection count in _3.
class Ui_FormSkyDrive_offline
{
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QWidget *m_widget_OfflineSkyDrive = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *m_widget_OfflineSkyDrive_1 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *m_pushButtonUpload = nullptr;
    QPushButton *m_pushButtonDelete = nullptr;
    QPushButton *m_pushButtonDownload = nullptr;
    QPushButton *m_pushButtonCommitJob = nullptr;
    QWidget *m_widgetAddressAndSearch = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    FormAddress_offline *m_widgetOfflineSkyDriveAddress = nullptr;
    FormSkyDriveSearch *m_widgetOfflineSkyDriveSearch = nullptr;
    QWidget *m_widget_OfflineSkyDrive_2 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QTableWidget *m_tableWidget = nullptr;
    QWidget *m_widget_OfflineSkyDrive_3 = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QWidget *widgetTransBtn = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    GifButton *m_pushButtonTransListCover = nullptr;
    WidgetAnnouncement *widget_Annoncement = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QWidget *m_widgetSelectedNum = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QLabel *m_labelSelectedNum = nullptr;

    void setupUi(QWidget *FormSkyDrive_offline);
    void retranslateUi(QWidget *FormSkyDrive_offline);
};
