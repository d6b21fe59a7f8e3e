#pragma once
// The uploads in progress. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "IdAndSpeed_c.h"

class FormUploading : public QWidget
{
    Q_OBJECT
public:
    explicit FormUploading(QWidget *parent = nullptr);
    void setOffline();
    void setOnline();
    bool isOffline() const;

    // The rates of the rows, replaced by the main window with every speed report.
    QList<IdAndSpeed_c> m_listSpeed;

private:
    bool m_offline = false;
};
