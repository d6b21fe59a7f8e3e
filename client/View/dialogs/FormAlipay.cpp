/*
 * Builds the payment panel by hand and moves it between two stacked pages, the code to scan and
 * the success view. The constructor makes the whole widget tree first and then connects the two
 * buttons, as the connections need the finished pointers. From then on setMoney brings up the code
 * page, setBarcode fills it, and paySuccess turns to the success page and restarts the counter
 * that slotShowLeftTime runs down. There is no timer here: the ticks come from outside. The panel
 * does not hide itself or open a web page either; it asks for both through signals.
 */
#include "FormAlipay.h"

#include "ButtonSlots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The selectors match object names, so renaming a widget in buildTree drops its look without any
// error. The 50 px side margins of #widget go with the page width: at a panel width of 280 they
// leave 280 - 100 = 180, the minimum width given to the stack.
const char kStyle[] =
    "#widget_2{background-image: url(:/resources/4.5.3/Alipay/bg.png);background-repeat:no-repeat;"
    "background-color:#1aa3e8;}"
    "#widget{margin-left:50px;margin-right:50px;background-color:white;}"
    "#m_labelMoney{font-size:24px;color:#ffa800;}"
    "#m_labelPleaseScan{color:white;margin-top:10px;margin-left:40px;}"
    "#m_labelPayStatus{color:#04cd68;font-size:14px;}"
    "#closeBtn{background-image: url(:/resources/4.5.3/login/close.png);border:none;}"
    "#closeBtn:hover{background-color:#ff0000;}"
    "#closeBtn:pressed{background-color:#ff0000;}"
    "#m_labelTipPic{background-image:url(:/resources/4.5.3/Alipay/alipayScan.png);background-position:center;"
    "background-repeat:no-repeat;}"
    "#m_pushButtonWeb{background-color:transparent;color:#ffffff;border:none;}"
    "#m_pushButtonWeb:hover{text-decoration:underline;}";

// Creates a child and gives it the object name the style sheet selects by. The parent owns the
// result, so nothing here is deleted by hand.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Used in pairs around a widget: both sides stretch equally and keep it centred. The layout that
// receives the item owns it.
QSpacerItem *hSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The height h is a preferred size; the item grows beyond it when the column has height to spare.
QSpacerItem *vSpacer(int h)
{
    return new QSpacerItem(20, h, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

// buildTree has to run before connectButtons, because the button members are null until then.
FormAlipay::FormAlipay(QWidget *parent)
    : QWidget(parent)
{
    buildTree();
    connectButtons(this, {
        {m_closeBtn, &FormAlipay::on_closeBtn_clicked},
        {m_pushButtonWeb, &FormAlipay::on_m_pushButtonWeb_clicked},
    });
}

FormAlipay::~FormAlipay() = default;

// Called once, from the constructor; a second call would build a second tree and leave the members
// pointing at the new one. Members are kept for the widgets that change later or are connected,
// the pure containers stay local and live through their parents.
void FormAlipay::buildTree()
{
    setObjectName(QStringLiteral("FormAlipay"));
    resize(275, 365);
    setMinimumSize(275, 365);
    setMaximumSize(289, 365);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QString::fromUtf8(kStyle));

    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget_2 = named<QWidget>(this, "widget_2");
    // Asks Qt to paint the style sheet's background on this plain container.
    widget_2->setAttribute(Qt::WA_StyledBackground);
    widget_2->setMinimumSize(280, 365);
    horizontalLayout->addWidget(widget_2);
    auto *horizontalLayout_2 = new QHBoxLayout(widget_2);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setSpacing(0);
    horizontalLayout_2->addLayout(verticalLayout);

    auto *widget_7 = named<QWidget>(widget_2, "widget_7");
    auto *horizontalLayout_9 = new QHBoxLayout(widget_7);
    horizontalLayout_9->setSpacing(0);
    horizontalLayout_9->setContentsMargins(0, 8, 18, 0);
    m_labelPleaseScan = named<QLabel>(widget_7, "m_labelPleaseScan");
    m_labelPleaseScan->setText(tr("渲染币不足，请扫码付款"));
    m_closeBtn = named<QPushButton>(widget_7, "closeBtn");
    m_closeBtn->setFixedSize(20, 20);
    horizontalLayout_9->addWidget(m_labelPleaseScan);
    horizontalLayout_9->addWidget(m_closeBtn);
    verticalLayout->addWidget(widget_7);

    m_labelMoney = named<QLabel>(widget_2, "m_labelMoney");
    m_labelMoney->setText(tr("¥0"));
    verticalLayout->addWidget(m_labelMoney);

    auto *widget = named<QWidget>(widget_2, "widget");
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setMinimumHeight(234);
    widget->setMaximumHeight(232);
    auto *horizontalLayout_3 = new QHBoxLayout(widget);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_3->addItem(hSpacer());
    m_stackedWidget = named<QStackedWidget>(widget, "stackedWidget");
    m_stackedWidget->setMinimumWidth(180);
    horizontalLayout_3->addWidget(m_stackedWidget);
    horizontalLayout_3->addItem(hSpacer());
    verticalLayout->addWidget(widget);

    // Page 0: the success view.
    m_pageSuccess = named<QWidget>(m_stackedWidget, "m_pageSuccess");
    // The success page has no layout, so this inner widget is placed by hand. Its 180 px width
    // equals the minimum width of the stack, and its own layout arranges the contents.
    auto *widget_3 = named<QWidget>(m_pageSuccess, "widget_3");
    widget_3->setGeometry(0, 0, 180, 234);
    widget_3->setMinimumWidth(180);
    auto *verticalLayout_2 = new QVBoxLayout(widget_3);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->addItem(vSpacer(36));
    auto *widget_4 = named<QWidget>(widget_3, "widget_4");
    auto *horizontalLayout_4 = new QHBoxLayout(widget_4);
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_4->addItem(hSpacer());
    m_labelPic = named<QLabel>(widget_4, "m_labelPic");
    m_labelPic->setFixedSize(60, 60);
    m_labelPic->setPixmap(QPixmap(QStringLiteral(":/resources/4.5.3/Alipay/paySuccess.png")));
    horizontalLayout_4->addWidget(m_labelPic);
    horizontalLayout_4->addItem(hSpacer());
    verticalLayout_2->addWidget(widget_4);
    m_labelPayStatus = named<QLabel>(widget_3, "m_labelPayStatus");
    m_labelPayStatus->setText(tr("支付成功"));
    verticalLayout_2->addWidget(m_labelPayStatus);
    verticalLayout_2->addItem(vSpacer(10));
    m_labelLeftTime = named<QLabel>(widget_3, "m_labelLeftTime");
    // The 3 matches the starting value of m_nLeftTime. The number is put in after translation, so
    // a translated text has to keep the %1.
    m_labelLeftTime->setText(tr("请重新提交任务\n%1秒后自动关闭").arg(3));
    verticalLayout_2->addWidget(m_labelLeftTime);
    verticalLayout_2->addItem(vSpacer(50));
    m_stackedWidget->addWidget(m_pageSuccess);

    // Page 1: the QR view.
    m_pageBarcode = named<QWidget>(m_stackedWidget, "m_pageBarcode");
    auto *horizontalLayout_8 = new QHBoxLayout(m_pageBarcode);
    horizontalLayout_8->setSpacing(0);
    horizontalLayout_8->setContentsMargins(0, 0, 0, 0);
    auto *widget_6 = named<QWidget>(m_pageBarcode, "widget_6");
    widget_6->setMinimumWidth(180);
    horizontalLayout_8->addWidget(widget_6);
    auto *verticalLayout_3 = new QVBoxLayout(widget_6);
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    // A local in spite of its prefix; widget_6 owns it.
    auto *m_widgetBarcode = named<QWidget>(widget_6, "m_widgetBarcode");
    m_widgetBarcode->setMinimumHeight(180);
    auto *horizontalLayout_6 = new QHBoxLayout(m_widgetBarcode);
    horizontalLayout_6->setSpacing(0);
    horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    m_labelBarcode = named<QLabel>(m_widgetBarcode, "m_labelBarcode");
    m_labelBarcode->setAlignment(Qt::AlignCenter);
    horizontalLayout_6->addWidget(m_labelBarcode);
    verticalLayout_3->addWidget(m_widgetBarcode);
    auto *widget_8 = named<QWidget>(widget_6, "widget_8");
    auto *horizontalLayout_7 = new QHBoxLayout(widget_8);
    // Carries neither text nor pixmap: its picture is the style sheet's background, so the minimum
    // height below is what keeps room for it.
    m_labelTipPic = named<QLabel>(widget_8, "m_labelTipPic");
    m_labelTipPic->setMinimumHeight(30);
    horizontalLayout_7->addWidget(m_labelTipPic);
    verticalLayout_3->addWidget(widget_8);
    m_stackedWidget->addWidget(m_pageBarcode);

    verticalLayout->addItem(vSpacer(20));
    auto *horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->addItem(hSpacer());
    m_pushButtonWeb = named<QPushButton>(widget_2, "m_pushButtonWeb");
    m_pushButtonWeb->setCursor(Qt::PointingHandCursor);
    m_pushButtonWeb->setText(tr("网站充值享更多优惠>"));
    horizontalLayout_5->addWidget(m_pushButtonWeb);
    horizontalLayout_5->addItem(hSpacer());
    verticalLayout->addLayout(horizontalLayout_5);
    verticalLayout->addItem(vSpacer(20));

    for (QLabel *l : {m_labelPleaseScan, m_labelMoney, m_labelPayStatus, m_labelLeftTime})
        l->setAlignment(Qt::AlignCenter);
    m_labelLeftTime->setVisible(true);
    // A stacked widget starts on the page added first, which is the success view, so the code page
    // has to be chosen explicitly. Pages are switched by pointer here, not by index.
    m_stackedWidget->setCurrentWidget(m_pageBarcode);
}

// The pointer stays owned by the stack. The pages are private members, so a caller can tell them
// apart by object name, m_pageSuccess or m_pageBarcode.
QWidget *FormAlipay::currentPage() const
{
    return m_stackedWidget->currentWidget();
}

// Shows the amount as passed, without parsing or rounding: "12.50" becomes "¥12.50". It also leads
// back from the success view for a new payment; the counter is left alone, since paySuccess sets
// it anew.
void FormAlipay::setMoney(const QString &money)
{
    m_labelMoney->setText(tr("¥%1").arg(money));
    m_stackedWidget->setCurrentWidget(m_pageBarcode);
}

// Clears the stored picture before decoding, so that the code of an earlier payment cannot stay on
// show when the new bytes are empty or unreadable. The format is detected from the data, and the
// picture is shown unscaled. The current page does not change.
void FormAlipay::setBarcode(const QByteArray &png)
{
    // Bytes that are no picture leave the code area empty.
    m_pixmapBarcode = QPixmap();
    if (!png.isEmpty())
        m_pixmapBarcode.loadFromData(png);
    m_labelBarcode->setPixmap(m_pixmapBarcode);
}

// Restarts the countdown and writes its label at once, as the label may still hold the last number
// of an earlier countdown.
void FormAlipay::paySuccess(const QString &amount)
{
    m_labelMoney->setText(tr("¥%1").arg(amount));
    m_stackedWidget->setCurrentWidget(m_pageSuccess);
    m_nLeftTime = 3;
    m_labelLeftTime->setText(tr("请重新提交任务\n%1秒后自动关闭").arg(m_nLeftTime));
}

// One tick of the countdown. After paySuccess the ticks show 3, 2 and 1, and the fourth finds 0
// and asks for hiding. The counter then stays at 0, so each later tick asks again until paySuccess
// resets it; whoever drives the ticks has to stop them.
void FormAlipay::slotShowLeftTime()
{
    if (m_nLeftTime == 0) {
        emit signalHideAlipayDlg();
        return;
    }
    m_labelLeftTime->setText(tr("请重新提交任务\n%1秒后自动关闭").arg(m_nLeftTime));
    --m_nLeftTime;
}

// Sends the same signal as the end of the countdown, so a receiver cannot tell the two apart.
void FormAlipay::on_closeBtn_clicked()
{
    emit signalHideAlipayDlg();
}

void FormAlipay::on_m_pushButtonWeb_clicked()
{
    emit signalGoToChargeWeb();
}
