/*
 * Runs a modal Qt file dialog for one existing file and gives its path, or no value when the user
 * cancels or nothing is selected.
 */
#include "access/GatewayToolChooser.h"

#include <QFileDialog>

GatewayToolChooser fileDialogChooser() {
  return [](QWidget* parent) -> std::optional<QString> {
    QFileDialog dialog(parent, QStringLiteral("Selecione o executável quillbay instalado neste computador."));
    // A chosen link keeps its own path rather than its target's.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontResolveSymlinks);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Escolher"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.first();
  };
}
