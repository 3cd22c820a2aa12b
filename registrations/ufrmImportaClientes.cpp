/*
 * Imports customers from a CSV report, with an optional second CSV that supplies their codes. The
 * constructor adds the second file and the "Gerar CD" box to the base import window. Button1Click
 * checks the input, reads the files, hands the lines to importaclientes::Grava and shows the log,
 * the reasons and the summary. Progress and reconnection go back to the window through the two
 * callbacks given to Grava.
 */
#include "ufrmImportaClientes.h"
#include "ImportaClientes.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TfrmImportaClientes::TfrmImportaClientes(QWidget* parent)
    : TfrmImportacao(QStringLiteral("Arquivo de importção 1 (Relatório CSV)"),
                     QStringLiteral("Comma-separated values (*.csv *.CSV)"), parent) {
    setObjectName(QStringLiteral("frmImportaClientes"));
    setWindowTitle(QStringLiteral("Importar Lista de Clientes"));
    beditArquivo2 = new QLineEdit(this);
    beditArquivo2->setObjectName(QStringLiteral("beditArquivo2"));
    // The path can only come from the file picker, not from typing.
    beditArquivo2->setReadOnly(true);
    btnArquivo2 = new QToolButton(this);
    btnArquivo2->setObjectName(QStringLiteral("btnArquivo2"));
    btnArquivo2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    CheckBox1 = new QCheckBox(QStringLiteral("Gerar CD"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* arquivo2 = new QHBoxLayout;
    arquivo2->addWidget(beditArquivo2, 1);
    arquivo2->addWidget(btnArquivo2);
    Opcoes->addRow(QStringLiteral("Arquivo de importção 2 (Exportação CSV)"), arquivo2);
    Opcoes->addRow(QString(), CheckBox1);

    Liga(btnArquivo2, &QToolButton::clicked, [this] {
        InputRequest r;
        r.kind = InputKind::OpenFile;
        r.title = windowTitle();
        r.filter = QStringLiteral("Comma-separated values (*.csv *.CSV)");
        const std::optional<QString> arquivo = DialogSeam::input(r);
        // A dialog that returns nothing or an empty name leaves the path chosen earlier in place.
        if (arquivo && !arquivo->isEmpty()) beditArquivo2->setText(*arquivo);
    });
    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
}

void TfrmImportaClientes::Button1Click() {
    // An empty result ends the import before anything is read or written.
    const QString arquivo = ArquivoInformado();
    if (arquivo.isEmpty()) return;
    importaclientes::TParametros p;
    p.GeraCodigo = CheckBox1->isChecked();
    // With "Gerar CD" the database gives the codes and file 2 may be left out.
    const QString arquivo2 = beditArquivo2->text().trimmed();
    if (arquivo2.isEmpty() && !p.GeraCodigo) {
        Local->MSG_OK(importacao::MsgSemArquivo);
        beditArquivo2->setFocus();
        return;
    }
    const QStringList linhas = AbreArquivo(arquivo);
    // The code file is worked on as a copy: the user's file stays as it was.
    std::optional<importaclientes::TCodigos> codigos;
    // The optional stays empty without a second file, and Grava then gets a null pointer. If a
    // file was chosen it is read even with "Gerar CD" ticked.
    if (!arquivo2.isEmpty()) codigos.emplace(AbreArquivo(arquivo2));
    // The progress range is the number of lines in the first file; Grava moves it on through the
    // Avanca callback.
    IniciaProgresso(static_cast<int>(linhas.size()));
    mmoLog->clear();
    // With the line, the key of a customer the old system identifies by nothing.
    p.DigestArquivo = importacao::DigestArquivo(arquivo);
    // Grava gets the address of the local codigos, which therefore has to live until the call
    // returns.
    const importaclientes::TResultado r = importaclientes::Grava(
            *DM->ADOConnection1, linhas, codigos ? &*codigos : nullptr, p, [this] { Avanca(); },
            [] { Local->ReestabeleceConexao(); });
    mmoLog->setPlainText(r.Log.join(QLatin1Char('\n')));
    MostraMotivos(r.Motivos);
    // The list of codes replaces the log only when no line failed, so error messages are never
    // overwritten. With nothing saved there are no new codes to show.
    if (r.Resumo.comErro == 0 && p.GeraCodigo && r.Resumo.gravadas > 0) {
        // The codes the database gave, newest first.
        const db::ResultSet novos = DM->ADOConnection1->execute(
                QStringLiteral("SELECT cdPessoa, nmPessoa FROM vwPessoa WHERE cdPessoa IS NOT NULL "
                               "ORDER BY cdPessoa DESC") +
                db::Dialect::limit(r.Resumo.gravadas));
        QStringList texto;
        for (int k = 0; k < novos.rowCount(); ++k)
            texto << novos.cell(k, 0).toString() + QStringLiteral(" - ") +
                             novos.cell(k, 1).toString();
        mmoLog->setPlainText(texto.join(QLatin1Char('\n')));
    }
    // The log is passed on only if at least one line failed; otherwise Conclui gets an empty list.
    Conclui(r.Resumo, r.Resumo.comErro > 0 ? r.Log : QStringList(), QStringLiteral(".csv"));
}
