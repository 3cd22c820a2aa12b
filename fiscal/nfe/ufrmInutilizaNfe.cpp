/*
 * Asks for a range of note numbers, a series and a reason, and has the eNotas client void that
 * range for one store. All the work is in Button1Click: it checks the fields, reads the store's
 * company id, obtains an id for the operation, and only then calls the client. Progress and result
 * go to the read-only memo, and the form stays open for another range. The caller must set idLoja
 * before the button is used, because the company is looked up by it.
 */
#include "ufrmInutilizaNfe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "fiscal/enotas/NFe_eNotas.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/ui/NumericEdits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Tracos = QStringLiteral("-----------------------------------------------");
// Pads with zeros and never cuts: 7 gives "0007", while 12345 stays "12345".
QString quatroDigitos(int n) { return QString::number(n).rightJustified(4, QLatin1Char('0')); }
} // namespace

// Config is set once, when the form is built, and is handed to the new client that each click
// creates.
TfrmInutilizaNfe::TfrmInutilizaNfe(QWidget* parent)
    : TfrmSimples(parent), Config(enotas::Configuracao::Instalacao()) {
    setObjectName(QStringLiteral("frmInutilizaNfe"));
    setWindowTitle(QStringLiteral("Inutilização de Faixa"));
    edtNnIni = new TIntegerEdt(this);
    edtNnIni->setObjectName(QStringLiteral("edtNnIni"));
    edtNnIni->setValor(0);
    edtNnFim = new TIntegerEdt(this);
    edtNnFim->setObjectName(QStringLiteral("edtNnFim"));
    edtNnFim->setValor(0);
    // The series starts as "1" and is passed to the client as text, just as the field holds it.
    edtSerie = new QLineEdit(QStringLiteral("1"), this);
    edtSerie->setObjectName(QStringLiteral("edtSerie"));
    mmoJustificativa = new QPlainTextEdit(this);
    mmoJustificativa->setObjectName(QStringLiteral("mmoJustificativa"));
    mmoInformacoes = new QPlainTextEdit(this);
    mmoInformacoes->setObjectName(QStringLiteral("mmoInformacoes"));
    mmoInformacoes->setReadOnly(true);
    mmoInformacoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button1 = new QPushButton(QStringLiteral("Inutilizar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    auto* faixa = new QHBoxLayout;
    faixa->addWidget(edtNnIni);
    faixa->addWidget(new QLabel(QStringLiteral("a"), this));
    faixa->addWidget(edtNnFim);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Faixa de Inutilização:"), faixa);
    campos->addRow(QStringLiteral("Série:"), edtSerie);
    campos->addRow(QStringLiteral("Motivo da Inutilização:"), mmoJustificativa);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(campos);
    lay->addLayout(botoes);
    lay->addWidget(mmoInformacoes, 1);
    resize(520, 460);

    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
}

void TfrmInutilizaNfe::Button1Click() {
    const int inicio = edtNnIni->Valor();
    const int fim = edtNnFim->Valor();
    // Shows why the range is not accepted and puts the focus on the field to correct. It returns
    // nothing, so the checks below can refuse and leave in one statement.
    auto recusa = [](const QString& texto, QWidget* foco) {
        Local->MSG_OK(texto);
        foco->setFocus();
    };
    if (inicio <= 0)
        return recusa(QStringLiteral("O valor inicial deve ser maior que zero!"), edtNnIni);
    if (fim <= 0) return recusa(QStringLiteral("O valor final deve ser maior que zero!"), edtNnFim);
    // Equal ends pass, as 5 to 5 is a range of one number. From here on, 1 <= inicio <= fim holds.
    if (fim < inicio)
        return recusa(QStringLiteral("O valor inicial deve ser menor que o final!"), edtNnIni);
    const QString motivo = mmoJustificativa->toPlainText();
    // The same text serves the refusal and the log: 7 and 12 give "0007 - 0012". The client
    // receives the plain integers.
    const QString faixa = quatroDigitos(inicio) + QStringLiteral(" - ") + quatroDigitos(fim);
    if (motivo.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o motivo da inutilização da seguinte faixa ") + faixa,
                      mmoJustificativa);
    if (motivo.trimmed().size() < MinimoJustificativa)
        return recusa(QStringLiteral("A justificativa deve conter ao menos 20 caracteres!"),
                      mmoJustificativa);

    enotas::TNFe cliente(DM->ADOConnection1, Config);
    // Cleared only after the checks, so a refused click leaves the previous log in view, and an
    // accepted one starts afresh.
    mmoInformacoes->clear();
    mmoInformacoes->appendPlainText(QStringLiteral("Iniciando a inutilização..."));
    mmoInformacoes->appendPlainText(Tracos);
    mmoInformacoes->appendPlainText(QStringLiteral("Confirmando os dados da loja"));

    db::Params p;
    p.ParamByName(QStringLiteral("l")).Value = idLoja;
    // The company is identified to eNotas by the id kept in the store's row, not by idLoja.
    const QString empresa =
            DM->ADOConnection1
                    ->scalar(QStringLiteral(
                                     "SELECT dsIdEmpresaENotas FROM tbgLoja WHERE idLoja = :l"),
                             p)
                    .toString();
    const QString id = enotas::NovoIdInutilizacaoNFe(*DM->ADOConnection1);
    // Without an id the client is not called, so no number has been voided. The log then ends
    // without its closing lines.
    if (id.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Erro ao gerar o ID da inutilização."), true);
        return;
    }
    mmoInformacoes->appendPlainText(QStringLiteral("Inutilizando a faixa: ") + faixa);
    const enotas::ResultadoInutilizacao r =
            cliente.InutilizarFaixaNumeracao(id, edtSerie->text(), inicio, fim, false, empresa,
                                             motivo, Local->idUsuario, Local->DataServidor());
    // Accepted: an empty line; otherwise what the client said, so a void that
    // was refused or never reached the gateway is never read as done.
    mmoInformacoes->appendPlainText(r.aceita() ? QString() : r.texto.toUpper());
    // This state means the outcome is not known, which differs from a refusal: the void may have
    // gone through, so the user is told to look it up before repeating it.
    if (r.estado == enotas::ResultadoInutilizacao::Estado::NaoConcluida)
        mmoInformacoes->appendPlainText(QStringLiteral(
                "A INUTILIZAÇÃO NÃO FOI CONFIRMADA: CONSULTE O ENOTAS ANTES DE TENTAR OUTRA VEZ."));
    mmoInformacoes->appendPlainText(Tracos);
    // Written whatever the result was: it says that the attempt ended, not that the range was
    // voided. The lines above it tell the outcome.
    mmoInformacoes->appendPlainText(QStringLiteral("Operação Finalizada."));
}
