// The list kept for the next start: when the user asks for it, the files of
// the list and their checks are written to the settings as the window
// closes, and added again, probed afresh, when it opens next.

#include <QAction>
#include <QHash>
#include <QMenu>
#include <string>

#include "controls/check_list_ctrl.h"
#include "mainwindow/tarnwick_dlg.h"
#include "settings/ini_file.h"
#include "window_support/app_settings.h"
#include "window_support/interface_texts.h"

namespace {

// The key of saved row `index`; the text lives as long as the key is used.
struct SavedRowKey {
    explicit SavedRowKey(int index)
        : name(std::string(kSavedRowKeyPrefix) + std::to_string(index)),
          key{kSavedRowSection, name, ""} {}
    std::string name;
    ProfileKey key;
};

bool IsRestoreOn() { return ReadSetting(kRestoreList) == QLatin1String("1"); }

}  // namespace

void CTarnwickDlg::AddSettingsActions(QMenu& menu) {
    QAction* restore = menu.addAction(InterfaceText(lang::kMenuRestoreList));
    restore->setObjectName(QStringLiteral("restoreListAction"));
    restore->setCheckable(true);
    restore->setChecked(IsRestoreOn());
    connect(restore, &QAction::toggled, this, [](bool on) {
        WriteSetting(kRestoreList, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void CTarnwickDlg::SaveListForNextStart() {
    const bool restore = IsRestoreOn();
    // A list kept earlier and no longer wanted is forgotten; with neither,
    // the settings get no keys of it.
    if (!restore) {
        if (ReadSetting(kSavedRowCount).toInt() > 0)
            WriteSetting(kSavedRowCount, QStringLiteral("0"));
        return;
    }
    int saved = 0;
    for (int row = 0; row < m_fileList->RowCount(); ++row) {
        const QString value =
            (m_fileList->GetCheck(row) ? QStringLiteral("1|") : QStringLiteral("0|")) +
            m_fileList->ItemText(row, kColPath);
        // A value the settings would cut names another file: such a path is
        // not kept. The quotes keep blanks at the path's ends.
        if (static_cast<std::size_t>(value.size()) + 2 > kMaxProfileTextLength) continue;
        WriteSetting(SavedRowKey(saved).key, QLatin1Char('"') + value + QLatin1Char('"'));
        ++saved;
    }
    WriteSetting(kSavedRowCount, QString::number(saved));
}

void CTarnwickDlg::RestoreSavedList() {
    if (!IsRestoreOn()) return;
    const int count = ReadSetting(kSavedRowCount).toInt();
    QStringList paths;
    QHash<QString, bool> checks;
    for (int index = 0; index < count; ++index) {
        const QString value = ReadSetting(SavedRowKey(index).key);
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        if (bar != 1 || value.size() < 3) continue;
        const QString path = value.mid(2);
        paths << path;
        checks.insert(path, value.front() == QLatin1Char('1'));
    }
    if (paths.isEmpty()) return;
    // Probed again like any added file: one that is gone or changed is
    // reported as for an add, and the others come back.
    const int first = m_fileList->RowCount();
    AddFiles(paths, false);
    for (int row = first; row < m_fileList->RowCount(); ++row) {
        const auto check = checks.constFind(m_fileList->ItemText(row, kColPath));
        if (check != checks.constEnd()) m_fileList->SetCheck(row, *check);
    }
}
