#include "testsupport.h"

class SettingsTest : public QObject
{
    Q_OBJECT
};

KIVO_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
