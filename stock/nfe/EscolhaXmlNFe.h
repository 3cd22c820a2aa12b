#pragma once
// The file dialog both supplier-note screens open to pick a note's XML.
#include "core/DialogSeam.h"

#include <QString>
#include <optional>

// The chosen file; nothing when the user cancelled.
inline std::optional<QString> EscolheXmlNFe() {
    InputRequest r;
    r.kind = InputKind::OpenFile;
    r.title = QStringLiteral("Selecione o XML da NFE");
    r.filter = QStringLiteral("Arquivos XML (.xml) (*.xml)");
    std::optional<QString> escolhido = DialogSeam::input(r);
    if (escolhido && escolhido->isEmpty()) escolhido.reset();
    return escolhido;
}
