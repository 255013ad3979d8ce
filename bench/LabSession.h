// A logged-in session on a demo lab of the benchmark's own, in a temporary
// folder: products come from the lab on 127.0.0.1, as in the program.
#pragma once

#include "LabConnection.h"

#include <QTemporaryDir>
#include <memory>

struct LabSession {
    QTemporaryDir dir;
    std::unique_ptr<lumetra::lab::DemoLab> lab;
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection;

    LabSession() {
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = dir.path().toStdString() + "/lab";
        lab = std::make_unique<lumetra::lab::DemoLab>(options);
        connection = orbisend::test::LoggedInConnection(*lab);
    }
    ~LabSession() {
        if (connection)
            connection->Logout();
    }
};
