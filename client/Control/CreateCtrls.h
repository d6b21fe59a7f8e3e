#pragma once
// Made on the controllers' thread by its owner: creates the controllers of ControllerList.h there
// (no parent, so they belong to that thread), reports each to the hub, and passes the tables and
// the user's data on to the controllers that take them. The controllers go when the thread ends.

#include "ControllerMaker.h"

#include <QObject>
#include <QString>

#include <array>

class TablesProcess;
class ThreadForCreateCtrl;

class CreateCtrls : public QObject
{
    Q_OBJECT
public:
    explicit CreateCtrls(ThreadForCreateCtrl *hub, QObject *parent = nullptr);
    ~CreateCtrls() override;

    // The controller made for a role (null for a role that is no controller's).
    QObject *controller(ctrlwiring::Role role) const;

public slots:
    void slotSetTable(TablesProcess *ptable);
    void slotSetUserName(QString username);
    void slotSetUserId(qint64 userid);
    void slotSetUserType(int usertype);

signals:
    // role: a ctrlwiring::Role.
    void signalControllerIsReady(int role, QObject *ctrl);

private:
    struct Made_c
    {
        ctrlwiring::Maker_c maker;
        QObject *ctrl = nullptr;
    };
    std::array<Made_c, ctrlwiring::kControllerCount> m_made;
};
