#include "resources/ProgramStrings.h"

#include "resources/LocaleLanguage.h"
#include "resources/StringTable.h"

#include <QFile>

static void InitProgramStrings() {
    Q_INIT_RESOURCE(program_strings);
}

namespace orbisend {

namespace {

StringTable LoadTable(const QString& name) {
    QFile file(QStringLiteral(":/orbisend-program/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return StringTable();
    const QByteArray content = file.readAll();
    return StringTable::Parse(std::string_view(content.constData(), content.size()));
}

} // namespace

QString ProgramStrings::Text(int id) {
    // These texts appear when no resource module could be chosen, so the
    // user's locale alone picks between the two languages built in.
    static const StringTable table = [] {
        InitProgramStrings();
        const std::string user = LocaleLanguage::UserLanguage();
        if (user.rfind("DE", 0) == 0)
            return LoadTable(QStringLiteral("Program.DEU.txt"));
        return LoadTable(QStringLiteral("Program.txt"));
    }();
    auto s = table.Find(id);
    return s ? QString::fromStdString(*s) : QString();
}

} // namespace orbisend
