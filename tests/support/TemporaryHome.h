#pragma once
// A test executable that reaches autostart entries or user settings runs with a temporary
// HOME and XDG_CONFIG_HOME, so nothing it does can touch the real user's. Register it once
// per executable: ::testing::AddGlobalTestEnvironment(new TemporaryHome).
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TemporaryHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    }

private:
    QTemporaryDir m_dir;
};
