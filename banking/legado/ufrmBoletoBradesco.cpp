/*
 * Two windows for a company's legacy Bradesco boletos: one writes the remittance file of the
 * pending records, the other works through the return files found in the company's folder. Both
 * take the company id from the combo, turn it into a folder through BoletoBradescoLegado::Pasta
 * and hand the work to ArquivosLegado, which does each call in one transaction, while the windows
 * show progress, messages and totals. FormShow fills the combo with its signals blocked and then
 * calls cmbEmpresaChange directly, so the state that depends on the selection is set before a
 * button is used.
 */
#include "ufrmBoletoBradesco.h"
#include "ArquivosLegado.h"
#include "banking/arquivos/PastasBoleto.h"
#include "banking/arquivos/RetornoCnab.h"
#include "banking/boleto/uBoleto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "database/SqlPessoa.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Where this workstation's folders of the legacy files are set.
const QString OndeConfigurar = QStringLiteral(
        "Clique no menu 'Financeiro', 'Boletos', 'Parâmetros Geração Arquivo' e escolha a empresa "
        "(Bradesco legado).");
} // namespace

// Gives back a folder that exists, or an empty string once the user has been told why there is
// none. Callers therefore test only for empty and add no message of their own.
QString BoletoBradescoLegado::Pasta(int idEmpresa, bool remessa) {
    const QString pasta =
            PastasBoleto::Pasta(*Local->Ini, PastasBoleto::SecaoLegado(idEmpresa),
                                remessa ? PastasBoleto::Tipo::Remessa : PastasBoleto::Tipo::Retorno)
                    .trimmed();
    // The value was trimmed, so a setting of nothing but spaces counts as not configured and never
    // reaches QDir, where an empty path means the current directory.
    if (pasta.isEmpty()) {
        Local->MSG_OK((remessa ? QStringLiteral("Configure a pasta onde devem ser gerados os "
                                                "arquivos de Remessa.")
                               : QStringLiteral("Configure a pasta onde serão procurados os "
                                                "arquivos de Retorno.")) +
                              QStringLiteral("\n") + OndeConfigurar,
                      true);
        return {};
    }
    if (QDir(pasta).exists()) return pasta;
    // The && makes mkpath run only after a yes. A no and a failed creation both fall through to
    // the invalid folder message below.
    if (Local->MSG_SIM_NAO(
                QStringLiteral("O diretório informado na janela de parãmetros não existe.") +
                QStringLiteral("\n\n") + QStringLiteral("Gostaria de criar-lo ?")) == mrYes &&
        QDir().mkpath(pasta))
        return pasta;
    Local->MSG_OK((remessa ? QStringLiteral("A pasta configurada para geração dos arquivos de "
                                            "Remessa é inválida.")
                           : QStringLiteral("A pasta configurada para processamento dos arquivos "
                                            "de Retorno é inválida.")) +
                          QStringLiteral("\n") + OndeConfigurar,
                  true);
    return {};
}

// ------------------------------------------------------------ remittance

TfrmBoletoBradesco_GerarArqRemessa::TfrmBoletoBradesco_GerarArqRemessa(QWidget* parent)
    : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmBoletoBradesco_GerarArqRemessa"));
    setWindowTitle(QStringLiteral("Gerar arquivo de Remessa Bradesco"));
    cmbEmpresa = new QComboBox(this);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    pgbProgresso = new QProgressBar(this);
    pgbProgresso->setObjectName(QStringLiteral("pgbProgresso"));
    btnGerarArquivo = new QPushButton(QStringLiteral("&Gerar Arquivo"), this);
    btnGerarArquivo->setObjectName(QStringLiteral("btnGerarArquivo"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Empresa"), cmbEmpresa);
    l->addLayout(f);
    l->addWidget(lblTitulo);
    l->addWidget(pgbProgresso);
    l->addWidget(btnGerarArquivo);
    Liga(cmbEmpresa, &QComboBox::currentIndexChanged, [this] { cmbEmpresaChange(); });
    Liga(btnGerarArquivo, &QPushButton::clicked, [this] { btnGerarArquivoClick(); });
    resize(520, 200);
}

void TfrmBoletoBradesco_GerarArqRemessa::FormShow() {
    TfrmSimples::FormShow();
    MontaEmpresas();
}

void TfrmBoletoBradesco_GerarArqRemessa::MontaEmpresas() {
    db::Query q(DM->ADOConnection1);
    // The companies with pending records of boletos of their stores whose instalment exists.
    const QString razao = sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("nmRazaoSocial"));
    // The label carries the count: a company X with 12 pending records reads "X (12)". COALESCE is
    // there because a null name joined with || would make the whole label null. A record is
    // pending while its idArquivoRemessa is null. %1 stands twice, in the select list and in GROUP
    // BY, and one arg call fills both; ORDER BY 3 sorts by the finished label.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT X.idParametrosEmpresa, X.qtd, COALESCE(X.nmRazaoSocial, '') || "
                    "' (' || CAST(X.qtd AS VARCHAR(10)) || ')' AS nome FROM ("
                    " SELECT L.idParametrosEmpresa, %1 AS nmRazaoSocial, COUNT(*) AS qtd "
                    " FROM braBoletoArquivoRemessa BA "
                    " INNER JOIN braBoleto B ON B.idBoleto = BA.idBoleto "
                    " INNER JOIN vwFatura F ON F.idFatura = B.idFatura "
                    " INNER JOIN vwLoja L ON L.idLoja = B.idLoja %2"
                    " WHERE BA.idArquivoRemessa IS NULL AND L.idParametrosEmpresa IS NOT NULL "
                    " GROUP BY L.idParametrosEmpresa, %1) X ORDER BY 3")
                    .arg(razao, sqlpessoa::JuntaPessoa(QStringLiteral("P"),
                                                       QStringLiteral("L.idMatriz"))));
    Local->AbreConexao(q);
    // Adding the first item to an empty combo selects it and emits currentIndexChanged. The
    // blocker keeps the handler from running on a half-filled list, and it lasts until the end of
    // the method.
    const QSignalBlocker bloqueio(cmbEmpresa);
    cmbEmpresa->clear();
    // Id 0 marks the prompt as no company; btnGerarArquivoClick refuses any id that is not above
    // zero.
    cmbEmpresa->addItem(QStringLiteral("- SELECIONE A EMPRESA -"), 0);
    for (q.First(); !q.Eof(); q.Next()) {
        cmbEmpresa->addItem(q.FieldByName(QStringLiteral("nome")).AsString(),
                            q.FieldByName(QStringLiteral("idParametrosEmpresa")).AsInteger());
        // addItem keeps the company id under Qt::UserRole, so the pending count goes one role
        // further, on the item just appended.
        cmbEmpresa->setItemData(cmbEmpresa->count() - 1,
                                q.FieldByName(QStringLiteral("qtd")).AsInteger(), Qt::UserRole + 1);
    }
    cmbEmpresa->setCurrentIndex(0);
    // Signals are still blocked here, so the handler is called by hand to bring idEmpresa and
    // qtdPendentes back to the prompt's zeros.
    cmbEmpresaChange();
}

void TfrmBoletoBradesco_GerarArqRemessa::cmbEmpresaChange() {
    idEmpresa = cmbEmpresa->currentData().toInt();
    // The prompt has no value under this role; an invalid QVariant converts to 0.
    qtdPendentes = cmbEmpresa->currentData(Qt::UserRole + 1).toInt();
}

void TfrmBoletoBradesco_GerarArqRemessa::btnGerarArquivoClick() {
    if (idEmpresa <= 0) {
        Local->MSG_OK(QStringLiteral("Selecione a empresa"), true);
        return;
    }
    const QString pasta = BoletoBradescoLegado::Pasta(idEmpresa, true);
    if (pasta.isEmpty()) return;
    pgbProgresso->setValue(0);
    try {
        // The count read when the list was filled goes in as the limit per sale, duplicata or
        // entry, not as a limit on the whole file.
        const ArquivosLegado::Remessa r = ArquivosLegado::GeraRemessa(
                *DM->ADOConnection1, idEmpresa, qtdPendentes, pasta, Local->DataServidor(),
                Local->idUsuario, [this](int feitos, int total) {
                    // The first step sets the text and the range. The maximum has to be set before
                    // the value, because QProgressBar ignores values outside its range: with the
                    // default maximum of 100, step 101 of 250 would not show.
                    if (feitos == 1) {
                        lblTitulo->setText(total == 1
                                                   ? QStringLiteral("Existe 1 boleto a incluir no "
                                                                    "arquivo de remessa.")
                                                   : QStringLiteral("Existem %1 boletos a incluir "
                                                                    "no arquivo de remessa.")
                                                             .arg(total));
                        pgbProgresso->setMaximum(total);
                    }
                    pgbProgresso->setValue(feitos);
                });
        if (r.qtdBoletos == 0)
            lblTitulo->setText(
                    QStringLiteral("Não existem boletos a incluir no arquivo de remessa."));
    } catch (const EAbort&) {
        // Passed on without a message, ahead of the general handler that would show it as an
        // error.
        throw;
    } catch (const std::exception& e) {
        Local->MSG_OK(QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e), true);
        // After an error the window stays open with the company still selected, so the user can
        // try again.
        return;
    }
    Local->MSG_OK(QStringLiteral("Arquivo salvo com sucesso!"));
    Fechar();
}

// ---------------------------------------------------------------- return

TfrmBoletoBradesco_ProcessarArqRetorno::TfrmBoletoBradesco_ProcessarArqRetorno(QWidget* parent)
    : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmBoletoBradesco_ProcessarArqRetorno"));
    setWindowTitle(QStringLiteral("Processar Arquivo de Retorno Bradesco"));
    cmbEmpresa = new QComboBox(this);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    edtDiretorioArquivos = new QLineEdit(this);
    edtDiretorioArquivos->setObjectName(QStringLiteral("edtDiretorioArquivos"));
    edtDiretorioArquivos->setReadOnly(true);
    pgbProgresso = new QProgressBar(this);
    pgbProgresso->setObjectName(QStringLiteral("pgbProgresso"));
    btnProcessar = new QPushButton(QStringLiteral("&Processar"), this);
    btnProcessar->setObjectName(QStringLiteral("btnProcessar"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Empresa"), cmbEmpresa);
    f->addRow(QStringLiteral("Pasta Arquivos"), edtDiretorioArquivos);
    l->addLayout(f);
    l->addWidget(pgbProgresso);
    l->addWidget(btnProcessar);
    Liga(cmbEmpresa, &QComboBox::currentIndexChanged, [this] { cmbEmpresaChange(); });
    Liga(btnProcessar, &QPushButton::clicked, [this] { btnProcessarClick(); });
    resize(560, 200);
}

void TfrmBoletoBradesco_ProcessarArqRetorno::FormShow() {
    TfrmSimples::FormShow();
    db::Query q(DM->ADOConnection1);
    // MAX picks one name per company, so stores whose idMatriz leads to different names still give
    // a single row and a single combo entry.
    q.SQL.setText(
            QStringLiteral("SELECT X.idParametrosEmpresa, X.nmRazaoSocial FROM ("
                           " SELECT L.idParametrosEmpresa, MAX(%1) AS nmRazaoSocial FROM vwLoja L "
                           "%2 WHERE L.idParametrosEmpresa IS NOT NULL GROUP BY "
                           "L.idParametrosEmpresa) X ORDER BY X.nmRazaoSocial")
                    .arg(sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("nmRazaoSocial")),
                         sqlpessoa::JuntaPessoa(QStringLiteral("P"),
                                                QStringLiteral("L.idMatriz"))));
    Local->AbreConexao(q);
    {
        // The inner block ends the blocker before cmbEmpresaChange is called. There is no prompt
        // item here: the first company is selected at once, or index -1 when the query returns no
        // rows.
        const QSignalBlocker bloqueio(cmbEmpresa);
        cmbEmpresa->clear();
        for (q.First(); !q.Eof(); q.Next())
            cmbEmpresa->addItem(q.FieldByName(QStringLiteral("nmRazaoSocial")).AsString(),
                                q.FieldByName(QStringLiteral("idParametrosEmpresa")).AsInteger());
        cmbEmpresa->setCurrentIndex(cmbEmpresa->count() > 0 ? 0 : -1);
    }
    cmbEmpresaChange();
}

// Shows the folder as configured, without checking that it exists; that check and the offer to
// create it wait for the button. With no selection the id is 0 and the field is emptied.
void TfrmBoletoBradesco_ProcessarArqRetorno::cmbEmpresaChange() {
    const int empresa = cmbEmpresa->currentData().toInt();
    edtDiretorioArquivos->setText(
            empresa > 0 ? PastasBoleto::Pasta(*Local->Ini, PastasBoleto::SecaoLegado(empresa),
                                              PastasBoleto::Tipo::Retorno)
                        : QString());
}

void TfrmBoletoBradesco_ProcessarArqRetorno::btnProcessarClick() {
    const int empresa = cmbEmpresa->currentData().toInt();
    if (empresa <= 0) {
        Local->MSG_OK(QStringLiteral("Selecione a empresa"), true);
        return;
    }
    const QString pasta = BoletoBradescoLegado::Pasta(empresa, false);
    if (pasta.isEmpty()) {
        // Without a usable folder this window closes, whereas the remittance window stays open.
        Fechar();
        return;
    }
    const QStringList arquivos = RetornoCnab::ArquivosPendentes(pasta, uBoleto::BancoBradesco);
    if (arquivos.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não há arquivos a serem processados!"));
        return;
    }
    // Totals over all the files of the run. They grow only after ProcessaRetorno returns, so a
    // file that throws adds nothing: files giving 10, an error and 5 end as 15 processed.
    int processados = 0, baixados = 0;
    for (const QString& nome : arquivos) {
        pgbProgresso->setValue(0);
        try {
            // Each file is its own transaction, so a failure undoes that file alone and leaves the
            // earlier ones stored.
            const ArquivosLegado::Retorno r = ArquivosLegado::ProcessaRetorno(
                    *DM->ADOConnection1, empresa, QDir(pasta).filePath(nome), Local->DataServidor(),
                    Local->idUsuario, Local->nmLogin, [this](int feitos, int total) {
                        // Files differ in length, so the range is set again at each step, before
                        // the value that must fit in it.
                        pgbProgresso->setMaximum(total);
                        pgbProgresso->setValue(feitos);
                    });
            processados += r.qtdProcessados;
            baixados += r.qtdBaixados;
            // These are unpaid occurrences, and the rest of the file is already stored when this
            // shows. A paid occurrence without a boleto of the company refuses the file instead
            // and arrives as an exception.
            if (!r.naoEncontrados.isEmpty())
                Local->MSG_OK(QStringLiteral("Arquivo %1: nosso número não encontrado entre os "
                                             "boletos da empresa: %2")
                                      .arg(nome, r.naoEncontrados.join(QStringLiteral(", "))));
            if (!r.dataServidor.isEmpty())
                Local->MSG_OK(QStringLiteral(
                                      "Arquivo %1: pagamentos lançados com a data do servidor:\n%2")
                                      .arg(QFileInfo(nome).fileName(),
                                           r.dataServidor.join(QLatin1Char('\n'))));
        } catch (const EAbort&) {
            // Ends the whole run: the remaining files and the closing summary are skipped, while
            // files already processed stay stored.
            throw;
        } catch (const std::exception& e) {
            // Reported for this file only; the loop goes on to the next one.
            Local->MSG_OK(QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e), true);
        }
    }
    Local->MSG_OK(QStringLiteral("Os arquivos foram processados.") + QStringLiteral("\n\n") +
                  QStringLiteral("Boletos processados: ") + QString::number(processados) +
                  QStringLiteral("\n") + QStringLiteral("Boletos baixados: ") +
                  QString::number(baixados));
}
