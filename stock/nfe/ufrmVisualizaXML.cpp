/*
 * Shows the main data of a supplier note and asks for the import type before going on. The value
 * labels are created empty for the caller to fill, and after the form closes with mrOk the choice
 * is the current index of cmbTipoImportacao.
 */
#include "ufrmVisualizaXML.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVisualizaXML::TfrmVisualizaXML(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmVisualizaXML"));
    setWindowTitle(QStringLiteral("Visializa Dados XML"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds one row of caption and value and returns the value label. Its text can be selected with
    // the mouse, so a number can be copied.
    auto rotulo = [this, form](const char* nome, const QString& texto) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(texto, l);
        return l;
    };
    lblNota = rotulo("lblNota", QStringLiteral("Nº da Nota:"));
    lblEmissao = rotulo("lblEmissao", QStringLiteral("Dt. Emissão:"));
    lblValor = rotulo("lblValor", QStringLiteral("Valor:"));
    lblEmitente = rotulo("lblEmitente", QStringLiteral("Emitente:"));
    lblDestinatario = rotulo("lblDestinatario", QStringLiteral("Destinatário:"));
    cmbTipoImportacao = new QComboBox(this);
    cmbTipoImportacao->setObjectName(QStringLiteral("cmbTipoImportacao"));
    // The index carries the choice, so the order of these items matters.
    cmbTipoImportacao->addItems({QStringLiteral("NORMAL"), QStringLiteral("PERSONALIZADA")});
    cmbTipoImportacao->setCurrentIndex(0);
    form->addRow(QStringLiteral("Tipo da Importação"), cmbTipoImportacao);
    layout->addLayout(form);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    layout->addWidget(btnConfirmar, 0, Qt::AlignRight);
}
