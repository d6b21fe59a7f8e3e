/*
 * Builds the inside of a row strip: a central widget without margins, with the picture buttons
 * side by side in it. One helper makes the buttons and styles them by object name. setupUi leaves
 * their pointers in the struct for the strip class to connect and to show or hide, so it has to
 * run before they are used.
 */
#include "TransListBtnsForm.h"

#include <QHBoxLayout>

namespace {

// objectName doubles as the style selector, so the rules apply to this button and not to its
// neighbours. picture is a UTF-8 file name without its ending; the normal, mouse-over and disabled
// states each add their own.
QPushButton *pictureButton(QWidget *parent, const char *objectName, const char *picture)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    const QString base = QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(picture);
    // With both arguments in one arg call, a percent sign inside the first is not taken for a
    // place marker. The disabled rule comes last and so wins over hover.
    button->setStyleSheet(QStringLiteral("#%1{border:0px;background-image:url(%2.png);background-repeat:no-repeat;"
                                         "background-position:center;background-color:transparent;}"
                                         "#%1:hover{background-image:url(%2-鼠标经过效果.png);}"
                                         // A button that cannot act looks so: its picture greyed.
                                         "#%1:disabled{background-image:url(%2-置灰.png);}")
                              .arg(QLatin1String(objectName), base));
    return button;
}

} // namespace

void TransListBtnsForm::setupUi(QWidget *strip, bool withTransferButtons)
{
    strip->setWindowTitle(QStringLiteral("Form"));
    auto *horizontalLayout = new QHBoxLayout(strip);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    centralWidget = new QWidget(strip);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setStyleSheet(QStringLiteral("#centralWidget{border:0px;}\n\nQWidget{\nborder:0px;\n}"));
    horizontalLayout->addWidget(centralWidget);
    auto *horizontalLayout_2 = new QHBoxLayout(centralWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    // With false the three pointers stay null, so a strip built that way must not touch them.
    if (withTransferButtons) {
        m_pushButtonRun = pictureButton(centralWidget, "m_pushButtonRun", "客户端新版界面-8-传输列表操作1");
        m_pushButtonRun->setFixedSize(20, 20);
        horizontalLayout_2->addWidget(m_pushButtonRun);
        m_pushButtonPause = pictureButton(centralWidget, "m_pushButtonPause", "客户端新版界面-8-传输列表操作2");
        m_pushButtonPause->setFixedSize(20, 20);
        horizontalLayout_2->addWidget(m_pushButtonPause);
        m_pushButtonCancel = pictureButton(centralWidget, "m_pushButtonCancel", "客户端新版界面-8-传输列表操作3");
        m_pushButtonCancel->setFixedSize(20, 20);
        horizontalLayout_2->addWidget(m_pushButtonCancel);
    }
    m_pushButtonOpenFolder = pictureButton(centralWidget, "m_pushButtonOpenFolder", "客户端新版界面-8-传输列表操作4");
    m_pushButtonOpenFolder->setMinimumSize(0, 0);
    m_pushButtonOpenFolder->setMaximumSize(20, 20);
    m_pushButtonOpenFolder->setFixedSize(20, 20);
    horizontalLayout_2->addWidget(m_pushButtonOpenFolder);
}
