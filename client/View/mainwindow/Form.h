#pragma once
// The page of the client's message box: an optional picture, a rich-text message and up to three
// buttons. Shown inside a Dialog; a button press leaves its index as the dialog's result.

#include <QWidget>

namespace Ui {
class Form;
}

class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    void setText(const QString &text);
    // A non-empty text shows the button and makes its index the result; an empty one hides it.
    void setBtn0Text(const QString &text);
    void setBtn1Text(const QString &text);
    void setBtn2Text(const QString &text);
    void setBtnText(const QString &text0, const QString &text1, const QString &text2);
    void setIcon(const QString &resourcePath);
    // The message's box follows its text: as wide as its longest line needs and as high as its
    // lines then take, within `room` (the most the page may take); only past that does the text
    // wrap, and only past its height does it scroll. The page's smallest size grows to match, so
    // that its shell, frame or shadow included, never cuts it.
    void fitText(const QSize &room);

    // The pressed button, else the last button given a text, else -1.
    int getResult() const { return result; }
    // The buttons given a text: a question has two or more.
    int answerCount() const;

    // The picture the screens use for warnings and failures.
    static QString warningIcon() { return QStringLiteral(":/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_03-47.png"); }

private slots:
    void on_btn0_clicked();
    void on_btn1_clicked();
    void on_btn2_clicked();

private:
    void setButton(int index, const QString &text);
    void pressed(int index);

    int result = -1;
    Ui::Form *ui;
    // The page's own smallest size; a fitted text may ask for more, never for less.
    QSize smallest;
};
