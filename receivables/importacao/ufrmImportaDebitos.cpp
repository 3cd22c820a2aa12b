/*
 * Runs the import of one report from the screen: it checks the choices, reads the file, writes the
 * blocks in one transaction and shows the outcome. Reading and writing both add to one list of
 * errors, and that list decides: the transaction is committed only when it is empty. The writing
 * is tried even if reading already refused lines, so that one run logs the refusals of both
 * stages. The statistics are updated after a commit, outside the transaction.
 */
#include "ufrmImportaDebitos.h"
#include "ImportaDebitos.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

// Builds the widgets only; the combo boxes are filled in FormShow, which reads the database. The
// widgets belong to this form through their parent, and the inner row layout passes to the form
// layout in addRow, so none of them needs deleting here.
TfrmImportaDebitos::TfrmImportaDebitos(QWidget* parent)
    : TfrmImportacao(QStringLiteral("Arquivo de importação 1 (Relatório salvo em CSV)"),
                     QStringLiteral("Comma-separated values (*.csv *.CSV)"), parent) {
    setObjectName(QStringLiteral("frmImportaDebitos"));
    setWindowTitle(QStringLiteral("Importar Contas a Receber"));
    cmbLoja = new QComboBox(this);
    cmbLoja->setObjectName(QStringLiteral("cmbLoja"));
    btnGrupo = new QToolButton(this);
    btnGrupo->setObjectName(QStringLiteral("btnGrupo"));
    btnGrupo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cmbFormaPagamento = new QComboBox(this);
    cmbFormaPagamento->setObjectName(QStringLiteral("cmbFormaPagamento"));
    auto* loja = new QHBoxLayout;
    loja->addWidget(cmbLoja, 1);
    loja->addWidget(btnGrupo);
    Opcoes->addRow(QStringLiteral("Loja"), loja);
    Opcoes->addRow(QStringLiteral("Formas de Pagamento:"), cmbFormaPagamento);

    Liga(btnGrupo, &QToolButton::clicked, [this] { EscolheLoja(cmbLoja, false); });
    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
}

// The base class goes first, then both lists are loaded, again each time this runs, so shops and
// payment methods registered in the meantime appear.
void TfrmImportaDebitos::FormShow() {
    TfrmImportacao::FormShow();
    MontaLojas(cmbLoja, false);
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idFormaPagamento, dsFormaPagamento FROM finFormaPagamento "
                                 "ORDER BY dsFormaPagamento"));
    Local->AbreConexao(q);
    Local->MontaComboBox(QStringLiteral("- FORMAS DE PAGAMENTO -"),
                         QStringLiteral("idFormaPagamento"), QStringLiteral("dsFormaPagamento"),
                         cmbFormaPagamento, &q);
}

// A key of 0 from either combo box counts as nothing chosen. The checks come before the file is
// touched, and each puts the focus on the field to be filled.
void TfrmImportaDebitos::Button1Click() {
    const int idLoja = TGeral::ChaveComboBox(cmbLoja);
    const int idForma = TGeral::ChaveComboBox(cmbFormaPagamento);
    if (idLoja == 0) {
        Local->MSG_OK(QStringLiteral("Informe a loja do lancamento!"));
        cmbLoja->setFocus();
        return;
    }
    if (idForma == 0) {
        Local->MSG_OK(QStringLiteral("Informe a forma de pagamento!"));
        cmbFormaPagamento->setFocus();
        return;
    }
    const QString arquivo = ArquivoInformado();
    // Without a file name the run ends here, with the log of the previous run still on screen.
    if (arquivo.isEmpty()) return;
    // Stays at -1 for a complete file. Otherwise it is the index of the cut line, counted from 0,
    // hence the + 1 in the message.
    qsizetype semFim = -1;
    const QStringList linhas = AbreArquivo(arquivo, &semFim);
    mmoLog->clear();
    // The bar's range is the number of lines in the file, to match the file line numbers
    // GravaDebitos reports.
    IniciaProgresso(static_cast<int>(linhas.size()));

    const debitos::TRelatorioDebitos rel = debitos::LeRelatorioDebitos(linhas);
    QStringList erros;
    for (const debitos::TLinhaRecusada& l : rel.Recusadas)
        erros << QStringLiteral("Linha %1: %2 | %3").arg(l.Linha).arg(l.Motivo, l.Texto);
    // A file cut inside its last line: nothing of it is written.
    if (semFim >= 0)
        erros << QStringLiteral("Linha %1: %2 | %3")
                         .arg(semFim + 1)
                         .arg(importacao::DefeitoLinhaSemFim(), linhas.last());

    debitos::TParametrosGravacao p;
    p.idLoja = idLoja;
    p.idFormaPagamento = idForma;
    p.idUsuario = Local->idUsuario;
    p.nmLogin = Local->nmLogin;
    p.DigestArquivo = importacao::DigestArquivo(arquivo);
    importacao::Resumo resumo;
    resumo.lidas = rel.Lidas;
    resumo.ignoradas = rel.Ignoradas;
    try {
        // From here to Commit everything is provisional. The guard lives inside the try, so on an
        // exception it is destroyed before the handler runs, and the reconnection below happens
        // with no guard left on the old connection.
        db::TransactionGuard tx(*DM->ADOConnection1);
        const debitos::TResultadoGravacao g =
                debitos::GravaDebitos(*DM->ADOConnection1, rel, p,
                                      [this](int linha) { Avanca(linha - ProgressBar1->value()); });
        erros += g.Erros;
        // Covers reading errors, the cut last line and the ledger's refusals together; a single
        // one of them undoes the blocks that were accepted.
        if (erros.isEmpty()) {
            tx.Commit();
            // Set after Commit has returned, so a commit that throws does not report instalments
            // as written.
            resumo.gravadas = g.Parcelas;
        } else {
            tx.Rollback();
            resumo.desfeita = true;
        }
    } catch (const std::exception& e) {
        resumo.desfeita = true;
        // A lost connection is explained in the log and the connection is restored; other errors
        // are logged and also shown in a message box.
        if (TGeral::ErroNaRede(e)) {
            // The transaction went with the connection: nothing of the run stayed.
            Local->ReestabeleceConexao();
            erros << QStringLiteral(
                    "A conexão com o banco de dados caiu durante a importação: nada foi gravado. "
                    "Importe o arquivo novamente.");
        } else {
            erros << QStringLiteral("A importação parou com um erro: %1. Nada foi gravado.")
                             .arg(ivelo::exceptionMessage(e));
            Local->MSG_ERRO(e);
        }
    }
    // False here means that Commit returned without an exception, as the rollback and the handler
    // both set it.
    if (!resumo.desfeita) {
        // The import stands whatever happens here; a failure is shown, not hidden.
        try {
            debitos::AtualizaEstatisticas(*DM->ADOConnection1);
        } catch (const std::exception& e) {
            Local->MSG_ERRO(e);
        }
    }
    // Counts messages, not file lines: an exception or a cut last line adds one of its own.
    resumo.comErro = static_cast<int>(erros.size());
    mmoLog->setPlainText(erros.join(QLatin1Char('\n')));
    Conclui(resumo, erros, QStringLiteral(".csv"));
}
