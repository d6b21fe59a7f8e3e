#pragma once
// The client's general text box (search boxes, the login user name): a context menu with the
// client's own entries and a signal when Enter is pressed.

#include <QLineEdit>

class MyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MyLineEdit(QWidget *parent = nullptr);

    // The context menu as it would open now (tests read its entries); the caller owns it.
    QMenu *createMenu();

    // The width the box asks of its layout (0: the line edit's own). A row too short for it gives
    // the box less, down to the least a line edit takes.
    void setPreferredWidth(int width);
    QSize sizeHint() const override;

signals:
    void signalEnterPressed();

public slots:
    void slotDel();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_preferredWidth = 0;
};
