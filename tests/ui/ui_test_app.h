#pragma once

#include <QApplication>
#include <QImage>

// One QApplication for the whole test program.
inline QApplication& uiTestApp()
{
    static int argc = 1;
    static char arg0[] = "ui_controls_test";
    static char* argv[] = {arg0, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

inline QImage solidImage(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

#include <gtest/gtest.h>

// Base of every widget fixture: the application exists before any member
// widget is built.
struct UiFixture : ::testing::Test {
    UiFixture() { uiTestApp(); }
};
