/*
 * Receives the plug-in's actions from 3ds Max and forwards submit requests to the Trelvix object.
 */
#pragma once

#include "MaxSdk.h"

class Trelvix;

class TrelvixActionCallback : public ActionCallback
{
public:
    explicit TrelvixActionCallback(Trelvix *trelvix) : m_trelvix(trelvix) {}
    BOOL ExecuteAction(int id) override;

private:
    /* Not owned: Trelvix owns this callback and so outlives it. */
    Trelvix *m_trelvix;
};
