/*
 * Counts a signal's receivers through the coded signature string that QObject::receivers takes.
 */
#include "services/AppSignals.h"

int TAppSignals::receiverCount(const QMetaMethod &signal) const
{
    const QByteArray sig = QByteArray::number(QSIGNAL_CODE) + signal.methodSignature();
    return receivers(sig.constData());
}
