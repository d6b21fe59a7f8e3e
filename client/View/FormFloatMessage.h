#pragma once
// The page of a pop-up notice: one word-wrapped line of text on a white panel, shown in a
// self-deleting shell that slides up in the desktop's bottom-right corner.

#include <QWidget>

class QLabel;

class FormFloatMessage : public QWidget
{
    Q_OBJECT
public:
    explicit FormFloatMessage(QWidget *parent = nullptr);

    void showMessage(const QString &text);
    QString message() const;

private:
    QLabel *label_Msg;
};
