// Builds the enciphered component package database from its text source:
//   make_package_db <source.tsv> <output.db> <password>
#include <QCoreApplication>
#include <QTextStream>

#include "PackageDbWriter.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: make_package_db <source.tsv> <output.db> <password>\n";
        return 2;
    }
    PackageDbContent content;
    QString error;
    if (!ReadPackageSource(args[1], content, error) || !WritePackageDb(args[2], args[3], content, error)) {
        err << "make_package_db: " << error << "\n";
        return 1;
    }
    return 0;
}
