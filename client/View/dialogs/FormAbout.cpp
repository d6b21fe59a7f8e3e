/*
 * Builds a fixed-size page with a banner picture, the version and company names, a web link and
 * one button. The constructor does all the work: it lays out the widgets, has the banner redrawn
 * if its subtitle is translated, and fills the texts once. After that the page only reacts,
 * passing a clicked link to the address opener and a button press on as a signal.
 */
#include "FormAbout.h"

#include "AddressOpener.h"
#include "ButtonSlots.h"

#include "ClientVersion.h"
#include "CommonFunc.h"
#include "UrlOpener.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

FormAbout::FormAbout(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(400, 266);
    // The rules find their widgets by object name, so a name changed below without its selector
    // here loses its styling.
    setStyleSheet(QStringLiteral(
        "#widget{\n\tbackground-color:#ffffff;\n\tborder-top-left-radius:2px;\n\tborder-top-right-radius:2px;\n}\n\n"
        "#label_WebSite{\n\tcolor:#2e527e;\n\tfont:14px;\n\tfont-family:\"微软雅黑\";\n}\n\n"
        "#label_2{\n\tcolor:#354052;\n\tfont:14px;\n\tfont-family:\"微软雅黑\";\n}\n\n"
        "#pushButton{\n\tborder:solid 1px #3d495b;\n\tbackground-color:#596474;\n\tcolor:#ffffff;\n\tfont:14px;\n"
        "\tfont-family:\"微软雅黑\";\n\tborder-radius:2px;\n}\n\n"
        "#pushButton:hover{\n\tborder:solid 1px #4a6080;\n\tbackground-color: #6f7d95;\n}\n\n"
        "#pushButton:pressed{\n\tborder:solid 1px #4a6080;\n\tbackground-color: #6f7d95;\n}"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedSize(400, 266);
    verticalLayout->addWidget(widget);
    auto *verticalLayout3 = new QVBoxLayout(widget);
    verticalLayout3->setSpacing(0);
    verticalLayout3->setContentsMargins(0, 0, 0, 0);
    auto *widget3 = new QWidget(widget);
    widget3->setObjectName(QStringLiteral("widget_3"));
    verticalLayout3->addWidget(widget3);
    auto *verticalLayout2 = new QVBoxLayout(widget3);
    verticalLayout2->setSpacing(10);
    verticalLayout2->setContentsMargins(0, 0, 0, 10);
    m_labelPic = new QLabel(widget3);
    m_labelPic->setObjectName(QStringLiteral("m_labelPic"));
    m_labelPic->setMinimumHeight(130);
    // Runs while the labels below do not exist yet, so banner() may use only the form itself, here
    // its font.
    m_labelPic->setPixmap(banner());
    verticalLayout2->addWidget(m_labelPic);
    label_2 = new QLabel(widget3);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedHeight(60);
    label_2->setAlignment(Qt::AlignCenter);
    verticalLayout2->addWidget(label_2);
    label_WebSite = new QLabel(widget3);
    label_WebSite->setObjectName(QStringLiteral("label_WebSite"));
    label_WebSite->setAlignment(Qt::AlignCenter);
    verticalLayout2->addWidget(label_WebSite);
    auto *widget2 = new QWidget(widget);
    widget2->setObjectName(QStringLiteral("widget_2"));
    verticalLayout3->addWidget(widget2);
    auto *horizontalLayout = new QHBoxLayout(widget2);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 9, 9);
    // The expanding spacer pushes the button to the right: of the 400 pixels, 9 go to the margin
    // and 70 to the button, leaving 321.
    horizontalLayout->addItem(new QSpacerItem(314, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton = new QPushButton(tr("确定"), widget2);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFixedSize(70, 24);
    pushButton->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(pushButton);

    QString text = tr("版本：V%1").arg(ClientVersion::current()) + QStringLiteral("\r\n");
    // Every setting other than en-us gets the Chinese company name on a line of its own above the
    // English one.
    if (CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("Language")) != QLatin1String("en-us"))
        text += companyNameChinese() + QStringLiteral("\r\n");
    text += companyNameEnglish();
    label_2->setText(text);
    label_WebSite->setTextFormat(Qt::RichText);
    // The link target keeps the full address while the visible text drops the scheme. The removal
    // works on a copy, and both values go in by one arg call, so a percent sign in the first is
    // not taken for a placeholder.
    label_WebSite->setText(QStringLiteral("<a href=\"%1\" style=\"color:#2e527e;text-decoration:none;\">%2</a>")
                               .arg(webSite(), QString(webSite()).remove(QStringLiteral("https://"))));
    // The label does not open links by itself by default; it reports the click here.
    connect(label_WebSite, &QLabel::linkActivated, this, &FormAbout::openUrl);
    connectButtons(this, {{pushButton, &FormAbout::on_pushButton_clicked}});
}

// The banner's subtitle is part of its picture, in Chinese; another language gets its own words
// drawn in the same place, over the picture's background.
QPixmap FormAbout::banner()
{
    const QPixmap picture(QStringLiteral(":/resources/4.5.3/about.png"));
    const QString chinese = QStringLiteral("云渲染客户端");
    const QString subtitle = tr("云渲染客户端");
    // tr() gives back the source text when it has no translation, so equal strings mean the
    // picture already shows the right words.
    if (picture.isNull() || subtitle == chinese)
        return picture;
    // A 32-bit format lets setPixel take a colour directly, where an indexed image would expect a
    // palette index.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // The subtitle's place and some room for longer words; the background's gradient runs left
    // to right, so each column takes the colour it has just below the text.
    const QRect place = QRect(30, 80, 180, 20).intersected(image.rect());
    // The strip ends at row 99, so the colour comes from row 107, or from the last row of a
    // shorter picture. If the picture does not reach the strip, the intersection is empty and the
    // loops do nothing.
    const int below = qMin(image.height() - 1, place.bottom() + 8);
    for (int x = place.left(); x <= place.right(); ++x) {
        const QRgb background = image.pixel(x, below);
        for (int y = place.top(); y <= place.bottom(); ++y)
            image.setPixel(x, y, background);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = this->font();
    // A pixel size keeps the words in scale with the picture whatever the screen's resolution.
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(213, 219, 227));
    painter.drawText(QRect(33, 80, image.width() - 33 - 10, 20), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    // Painting must end before the image is converted, as the painter would otherwise stay active
    // on it until the return.
    painter.end();
    return QPixmap::fromImage(image);
}

QString FormAbout::versionText() const
{
    return label_2->text();
}

QPixmap FormAbout::bannerPicture() const
{
    // The tag picks the overload that returns a pixmap instead of a pointer to the label's own.
    return m_labelPic->pixmap(Qt::ReturnByValue);
}

QString FormAbout::webSiteText() const
{
    // This is the whole anchor markup, not just the address the user sees.
    return label_WebSite->text();
}

void FormAbout::on_pushButton_clicked()
{
    // The page does not hide itself; that is left to the receiver of the signal.
    emit signalHideAboutForm();
}

void FormAbout::openUrl(const QString &link)
{
    AddressOpener::open(this, link);
}
