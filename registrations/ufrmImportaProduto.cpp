/*
 * Loads a product list from a text file into one chosen group. The form collects the group, the
 * file and the "Atualizar" choice, while importaproduto::Grava does the work on the lines and
 * returns a result with the log, the reasons and the summary. Control comes back during the run
 * through two callbacks, one for the bar and one for the connection. The result is then shown
 * through the base form's methods.
 */
#include "ufrmImportaProduto.h"
#include "ImportaProduto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmCad_SP.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TfrmImportaProduto::TfrmImportaProduto(QWidget* parent)
    : TfrmImportacao(QStringLiteral("Caminho do Arquivo"),
                     QStringLiteral("Arquivo de texto (*.txt *.TXT)"), parent) {
    setObjectName(QStringLiteral("frmImportaProduto"));
    setWindowTitle(QStringLiteral("Importar Produto"));
    cmbGrupo = new QComboBox(this);
    cmbGrupo->setObjectName(QStringLiteral("cmbGrupo"));
    btnGrupo = new QToolButton(this);
    btnGrupo->setObjectName(QStringLiteral("btnGrupo"));
    btnGrupo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    chkAtualizar = new QCheckBox(QStringLiteral("Atualizar"), this);
    chkAtualizar->setObjectName(QStringLiteral("chkAtualizar"));
    auto* grupo = new QHBoxLayout;
    grupo->addWidget(cmbGrupo, 1);
    grupo->addWidget(btnGrupo);
    Opcoes->addRow(QStringLiteral("Grupo dos Produtos"), grupo);
    Opcoes->addRow(QString(), chkAtualizar);

    // The group may have been created or renamed in the registration, so the combo is filled again
    // before the chosen key is looked for in it.
    Liga(btnGrupo, &QToolButton::clicked, [this] {
        QWidget* w = nullptr;
        const QPoint origem = mapToGlobal(QPoint(25, 25));
        const int r = Local->CriaFormSP(QStringLiteral("TfrmCadGrupo"), &w, true, false, origem.x(),
                                        origem.y());
        // Owns the registration form on both ways out. It has to live until the end of the lambda,
        // because ChaveID is read from the form after it has closed.
        const std::unique_ptr<QWidget> dono(w);
        if (r != mrOk) return;
        MontaGrupos();
        TGeral::LocalizaItemComboBox(cmbGrupo, static_cast<TfrmCad_SP*>(w)->ChaveID);
    });
    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
}

void TfrmImportaProduto::FormShow() {
    TfrmImportacao::FormShow();
    MontaGrupos();
}

// The first entry stands for no particular group, and Button1Click refuses it when its key is 0,
// since new products need a group to go into.
void TfrmImportaProduto::MontaGrupos() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idGrupo, nmGrupo FROM tbgGrupo ORDER BY nmGrupo"));
    Local->AbreConexao(q);
    Local->MontaComboBox(QStringLiteral("- TODOS OS GRUPOS -"), QStringLiteral("idGrupo"),
                         QStringLiteral("nmGrupo"), cmbGrupo, &q);
}

void TfrmImportaProduto::Button1Click() {
    const int idGrupo = TGeral::ChaveComboBox(cmbGrupo);
    if (idGrupo == 0) {
        Local->MSG_OK(QStringLiteral("Informe o Grupo dos Produtos!"));
        cmbGrupo->setFocus();
        return;
    }
    const QString arquivo = ArquivoInformado();
    if (arquivo.isEmpty()) return;
    qsizetype semFim = -1;
    const QStringList linhas = AbreArquivo(arquivo, &semFim);
    mmoLog->clear();
    IniciaProgresso(static_cast<int>(linhas.size()));
    // No transaction is opened around this call, as lines are accepted or refused one by one.
    // semFim goes along so that Grava knows of a last line without a line break.
    const importaproduto::TResultado r = importaproduto::Grava(
            *DM->ADOConnection1, linhas, idGrupo, chkAtualizar->isChecked(), semFim,
            [this] { Avanca(); }, [] { Local->ReestabeleceConexao(); });
    // Without a needed column no line can be read, so the method stops before Conclui, which could
    // otherwise report success on an empty log.
    if (!r.TituloFaltando.isEmpty()) {
        ProgressBar1->setValue(0);
        Local->MSG_OK(QStringLiteral("O cabeçalho do arquivo não tem a coluna \"%1\": nenhuma "
                                     "linha foi importada.")
                              .arg(r.TituloFaltando),
                      true);
        return;
    }
    mmoLog->setPlainText(r.Log.join(QLatin1Char('\n')));
    MostraMotivos(r.Motivos);
    // Conclui looks at the log, not at the counts: an empty r.Log means success. The extension
    // matches the chooser's filter, so the saved file can be picked again.
    Conclui(r.Resumo, r.Log, QStringLiteral(".txt"));
}
