#pragma once
// The about box: a banner, the client's version, the maker's name and a link to its web site.

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

class FormAbout : public QWidget
{
    Q_OBJECT
public:
    explicit FormAbout(QWidget *parent = nullptr);

    QString versionText() const;
    QString webSiteText() const;
    // The banner as shown: its subtitle in the language of the run.
    QPixmap bannerPicture() const;

    // Branding of this build.
    static QString companyNameChinese() { return QStringLiteral("海尔沃恩数字科技有限公司"); }
    static QString companyNameEnglish() { return QStringLiteral("Halvorn Digital Technology Co., Ltd."); }
    static QString webSite() { return QStringLiteral("https://www.halvorn.example"); }

public slots:
    void on_pushButton_clicked();
    void openUrl(const QString &link);

signals:
    void signalHideAboutForm();

private:
    QPixmap banner();

    QLabel *m_labelPic;
    QLabel *label_2;
    QLabel *label_WebSite;
    QPushButton *pushButton;
};
