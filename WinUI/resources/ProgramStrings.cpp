#include "ProgramStrings.h"

#include "StringTable.h"

#include <QFile>

static void InitProgramStrings() {
    Q_INIT_RESOURCE(program_strings);
}

namespace orbisend {

QString ProgramStrings::Text(int id) {
    static const StringTable table = [] {
        InitProgramStrings();
        QFile file(QStringLiteral(":/orbisend-program/Program.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return StringTable();
        QByteArray content = file.readAll();
        return StringTable::Parse(std::string_view(content.constData(), content.size()));
    }();
    auto s = table.Find(id);
    return s ? QString::fromStdString(*s) : QString();
}

} // namespace orbisend
