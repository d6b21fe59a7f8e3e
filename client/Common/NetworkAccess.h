#pragma once
// Every web client of the program is made here. The program never asks whether the machine is
// online; Qt's network-state poll (every 10 s, on a thread of its own and the main thread) would
// only wake an idle client, so it is put off before the first manager is made.

class QNetworkAccessManager;
class QObject;

QNetworkAccessManager *newNetworkAccessManager(QObject *parent = nullptr);
