#pragma once

#include <QString>

// The updater's settings, filled once before the window is made. The update
// server's address comes from "Update.ini" beside the program
// ([Update] server=, empty by default: then nothing is downloaded), as does
// the file of the public key that update lists must be signed with
// ([Update] publicKey=, default "update_key.der", beside the program).
class ZRUpdateConfig {
public:
    static ZRUpdateConfig& GetInstance();

    // Reads the settings of the program folder of the running executable.
    void Init();
    // Reads the settings of this program folder (tests use a folder of
    // their own).
    void Init(const QString& programFolder);

    QString baseUrl;                                  // server address + channel, "" without a server
    QString mainProgram = QStringLiteral("Pellora");  // file name of the main program
    QString listName = QStringLiteral("updata.xml");
    QString newListName = QStringLiteral("updata_new.xml");
    QString channelFolder = QStringLiteral("Tollvane/");
    int retryCount = 5;  // attempts made for each download

    QString programDir;     // the program folder, without a trailing "/"
    QString tempRoot;       // <user's cache folder>/Pellora/tmpUpdata
    QString tempDir;        // <tempRoot>/Tollvane/
    QString publicKeyPath;  // the DER public key of the list signature

    // The server list's signature: the list's name with ".sig" appended.
    QString SignatureName() const { return listName + QStringLiteral(".sig"); }
};
