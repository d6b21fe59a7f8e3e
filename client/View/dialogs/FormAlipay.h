#pragma once
// The recharge page: the amount due with the payment code to scan, a link to the web recharge
// page, and the success view that closes itself after a countdown the recharge controller ticks.
//
//   QR view --paySuccess--> success view (3 s) --tick at 0--> asks to be hidden
//      ^------setMoney-----------'

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

class FormAlipay : public QWidget
{
    Q_OBJECT
public:
    explicit FormAlipay(QWidget *parent = nullptr);
    ~FormAlipay() override;

    void setMoney(const QString &money);
    void setBarcode(const QByteArray &png);
    void paySuccess(const QString &amount);

    int leftTime() const { return m_nLeftTime; }
    QWidget *currentPage() const;

signals:
    void signalHideAlipayDlg();
    void signalGoToChargeWeb();

public slots:
    void slotShowLeftTime();
    void on_closeBtn_clicked();
    void on_m_pushButtonWeb_clicked();

private:
    void buildTree();

    int m_nLeftTime = 3;
    QPixmap m_pixmapBarcode;
    QLabel *m_labelPleaseScan = nullptr;
    QPushButton *m_closeBtn = nullptr;
    QLabel *m_labelMoney = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    QWidget *m_pageSuccess = nullptr;
    QWidget *m_pageBarcode = nullptr;
    QLabel *m_labelPic = nullptr;
    QLabel *m_labelPayStatus = nullptr;
    QLabel *m_labelLeftTime = nullptr;
    QLabel *m_labelBarcode = nullptr;
    QLabel *m_labelTipPic = nullptr;
    QPushButton *m_pushButtonWeb = nullptr;
};
