#pragma once
// Ticking any number of folders on a project's web disk for new project jobs; OK gives their ids
// in the order ticked.

#include "WebDiskPicker.h"

#include <QStringList>

class FormSelectFolder : public WebDiskPicker
{
    Q_OBJECT
public:
    explicit FormSelectFolder(QWidget *parent = nullptr);

    QStringList tickedIds() const { return m_tickedIds; }

signals:
    void signalSelectFolder(QString fileid, int fileordir);

public slots:
    void treeItemChanged(QStandardItem *item);

protected:
    bool keeps(const RecvWebDiskFile_c &file) const override;
    QIcon iconFor(const QString &suffix) const override;
    void prepareItem(QStandardItem *item, const QString &suffix) const override;
    void acceptChoice() override;
    void forgetChoice() override;

private:
    QStringList m_tickedIds;
};
