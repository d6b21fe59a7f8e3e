#pragma once
// Registry of the client's links: the business link now, every farm's links with the login.

#include <QMutex>

class IOByTcp;

class LoginTable
{
public:
    static LoginTable *instance();

    void setIOByTcp_Business(IOByTcp *link);
    IOByTcp *getIOByTcp_Business();

private:
    QMutex m_mutex;
    IOByTcp *m_business = nullptr;
};
