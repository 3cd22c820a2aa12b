/*
 * Edits the remittance and return folders of one bank account at a time and keeps them in the
 * workstation's ini file through PastasBoleto. The key of the selected combo item drives
 * everything: above 0 it is an account id, below 0 a company's legacy parameter set with the sign
 * turned, and 0 means nothing is chosen. secao() turns the selection into the ini section,
 * cbbBancoChange() loads both folders from that section and btnGravarClick() writes them back to
 * it. Since loading and saving share secao(), a change to how the section is named moves both
 * together and leaves folders already saved under the old name behind.
 */
#include "ufrmParametros.h"
#include "PastasBoleto.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/IniFile.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "database/SqlPessoa.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Kept as a constant because cbbBancoChange() rebuilds the caption from it on every selection;
// appending to the label's current text would pile up the names of the accounts visited.
const QString TituloPastas = QStringLiteral("Pasta Dos Locais de Geração de Arquivos");
}

// Builds the page, fills the combo and only then connects the signals. The folders themselves are
// first read in FormShow().
TfrmParametros::TfrmParametros(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmParametros"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setTag(100000168);
    qryContas = new db::Query(DM->ADOConnection1, this);

    auto* lay = new QVBoxLayout(this);
    pgcParametros = new QTabWidget(this);
    pgcParametros->setObjectName(QStringLiteral("pgcParametros"));
    lay->addWidget(pgcParametros);
    tbsArquivos = new QWidget;
    tbsArquivos->setObjectName(QStringLiteral("tbsArquivos"));
    pgcParametros->addTab(tbsArquivos, QStringLiteral("Arquivos "));

    auto* g = new QGridLayout(tbsArquivos);
    cbbBanco = NovoCombo(tbsArquivos, "cbbBanco", QStringLiteral("Conta Bancária.:"));
    cbbBanco->setToolTip(QStringLiteral("A cada Banco Informar o Local das Pastas"));
    g->addWidget(new QLabel(QStringLiteral("Conta Bancária.:"), tbsArquivos), 0, 0);
    g->addWidget(cbbBanco, 0, 1, 1, 2);
    g->addWidget(
            new QLabel(QStringLiteral("Obs.: Separar cada Pasta Por Conta bancaria"), tbsArquivos),
            1, 1, 1, 2);
    lblBanco = new QLabel(TituloPastas, tbsArquivos);
    lblBanco->setObjectName(QStringLiteral("lblBanco"));
    g->addWidget(lblBanco, 2, 0, 1, 3);
    edtArquivoRemessa = NovoEdit(tbsArquivos, "edtArquivoRemessa",
                                 QStringLiteral("Local para salvamento dos arquivos de REMESSA"));
    edtArquivoRetorno = NovoEdit(tbsArquivos, "edtArquivoRetorno",
                                 QStringLiteral("Local para procurar os arquivos de RETORNO"));
    btnProcurarRemessa = new QPushButton(QStringLiteral("&Procurar..."), tbsArquivos);
    btnProcurarRemessa->setObjectName(QStringLiteral("btnProcurarRemessa"));
    btnProcurarRetorno = new QPushButton(QStringLiteral("&Procurar..."), tbsArquivos);
    btnProcurarRetorno->setObjectName(QStringLiteral("btnProcurarRetorno"));
    g->addWidget(new QLabel(QStringLiteral("Local para salvamento dos arquivos de REMESSA"),
                            tbsArquivos),
                 3, 0, 1, 3);
    g->addWidget(edtArquivoRemessa, 4, 0, 1, 2);
    g->addWidget(btnProcurarRemessa, 4, 2);
    g->addWidget(
            new QLabel(QStringLiteral("Local para procurar os arquivos de RETORNO"), tbsArquivos),
            5, 0, 1, 3);
    g->addWidget(edtArquivoRetorno, 6, 0, 1, 2);
    g->addWidget(btnProcurarRetorno, 6, 2);
    btnGravar = new QPushButton(QStringLiteral("Gravar"), tbsArquivos);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    g->addWidget(btnGravar, 7, 2);
    g->setRowStretch(8, 1);
    g->setColumnStretch(1, 1);

    // Every account, homologated or not, so folders can be set before the first file.
    MontaComboSQL(
            qryContas,
            QStringLiteral("SELECT E.idContaBancaria, B.nmBanco || ' | ' || E.cdConta AS nmConta "
                           "FROM finContaBancaria E INNER JOIN finBanco B ON B.idBanco = E.idBanco "
                           "ORDER BY B.nmBanco, E.idContaBancaria"),
            QStringLiteral("-- SELECIONE UMA CONTA BANCÁRIA"), QStringLiteral("idContaBancaria"),
            QStringLiteral("nmConta"), cbbBanco);
    // The companies' legacy single-bank files have their folders too (keys
    // below 0: minus the company's parameter set).
    {
        // Shops can share a parameter set, so the grouping gives one item per set and MAX picks a
        // single company name for it. ORDER BY 2 sorts by that name, the second column.
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(QStringLiteral("SELECT L.idParametrosEmpresa, MAX(") +
                      sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("nmRazaoSocial")) +
                      QStringLiteral(") AS nmRazaoSocial FROM vwLoja L ") +
                      sqlpessoa::JuntaPessoa(QStringLiteral("P"), QStringLiteral("L.idMatriz")) +
                      QStringLiteral("WHERE L.idParametrosEmpresa IS NOT NULL "
                                     "GROUP BY L.idParametrosEmpresa ORDER BY 2"));
        Local->AbreConexao(q);
        // The sign keeps these keys apart from account ids in the same combo: set 7 is stored as
        // -7 and secao() turns it back into 7. This needs set ids above 0, as a key of 0 reads as
        // no selection.
        for (q.First(); !q.Eof(); q.Next())
            cbbBanco->addItem(QStringLiteral("BRADESCO (LEGADO) | ") +
                                      q.FieldByName(QStringLiteral("nmRazaoSocial")).AsString(),
                              -q.FieldByName(QStringLiteral("idParametrosEmpresa")).AsInteger());
    }

    // Connected after the combo is filled, so adding the items does not run cbbBancoChange() while
    // the form is still being built.
    Liga(cbbBanco, &QComboBox::currentIndexChanged, [this] { cbbBancoChange(); });
    Liga(btnGravar, &QPushButton::clicked, [this] { btnGravarClick(); });
    Liga(btnProcurarRemessa, &QPushButton::clicked,
         [this] { procura(edtArquivoRemessa, QStringLiteral("Pasta dos arquivos de Remessa")); });
    Liga(btnProcurarRetorno, &QPushButton::clicked,
         [this] { procura(edtArquivoRetorno, QStringLiteral("Pasta dos arquivos de Retorno")); });
    // The page is compared by widget and not by index, so the check still holds if tabs are added
    // or reordered. Coming back to the tab reloads the stored folders and drops text that was
    // typed but not saved.
    connect(pgcParametros, &QTabWidget::currentChanged, this, [this](int i) {
        if (pgcParametros->widget(i) == tbsArquivos) Evento([this] { cbbBancoChange(); });
    });
    resize(560, 300);
}

// The explicit cbbBancoChange() is needed because setCurrentIndex(0) emits no currentChanged when
// the first tab is already the current one.
void TfrmParametros::FormShow() {
    TfrmSimples::FormShow();
    pgcParametros->setCurrentIndex(0);
    cbbBancoChange();
}

// Must be called with a selection: for key 0 it would build a section name out of the combo's
// prompt text. Callers test the key first.
QString TfrmParametros::secao() const {
    if (TGeral::ChaveComboBox(cbbBanco) < 0)
        return PastasBoleto::SecaoLegado(-TGeral::ChaveComboBox(cbbBanco));
    // The combo's text is the bank name and the account as stored, the same
    // columns the file processing builds the section from.
    const QStringList partes = cbbBanco->currentText().split(QStringLiteral(" | "));
    // Only the first part is the bank name; the rest is joined again so that an account containing
    // the separator stays whole. "BANCO | 12 | 3" gives the bank "BANCO" and the account "12 | 3".
    return PastasBoleto::SecaoConta(partes.value(0), partes.mid(1).join(QStringLiteral(" | ")));
}

// Replaces whatever is in both edits, saved or not, with the folders stored for the selection.
// Without a selection it empties them, so one account's folders do not stay on screen under the
// prompt.
void TfrmParametros::cbbBancoChange() {
    if (TGeral::ChaveComboBox(cbbBanco) == 0) {
        lblBanco->setText(TituloPastas);
        edtArquivoRemessa->clear();
        edtArquivoRetorno->clear();
        return;
    }
    lblBanco->setText(TituloPastas + QStringLiteral(" ") + cbbBanco->currentText());
    edtArquivoRemessa->setText(
            PastasBoleto::Pasta(*Local->Ini, secao(), PastasBoleto::Tipo::Remessa));
    edtArquivoRetorno->setText(
            PastasBoleto::Pasta(*Local->Ini, secao(), PastasBoleto::Tipo::Retorno));
}

// The dialog receives the current folder and writes its choice into the same variable. The edit
// changes only when the dialog returns true, and nothing reaches the ini file before
// btnGravarClick().
void TfrmParametros::procura(QLineEdit* edit, const QString& titulo) {
    QString pasta = edit->text();
    if (Local->SelectDirectory(titulo, QString(), pasta)) edit->setText(pasta);
}

// Stops at the first missing item: account, remittance folder, return folder. The account comes
// first because secao() depends on it, and a folder of blanks only counts as missing. Both folders
// are required, so neither can be saved alone.
void TfrmParametros::btnGravarClick() {
    if (TGeral::ChaveComboBox(cbbBanco) == 0)
        return RecusaCampo(QStringLiteral("Informe o Banco"), cbbBanco, true);
    if (edtArquivoRemessa->text().trimmed().isEmpty())
        return RecusaCampo(QStringLiteral("Informe a Pasta do Arquivo de Remessa"),
                           edtArquivoRemessa, true);
    if (edtArquivoRetorno->text().trimmed().isEmpty())
        return RecusaCampo(QStringLiteral("Informe a Pasta do Arquivo de Retorno"),
                           edtArquivoRetorno, true);
    PastasBoleto::GravaPastas(*Local->Ini, secao(), edtArquivoRemessa->text().trimmed(),
                              edtArquivoRetorno->text().trimmed());
    Local->MSG_OK(QStringLiteral("Locais de Pasta Salvo com Sucesso!"));
}
