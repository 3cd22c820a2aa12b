#include "ufrmVisualizaAcordo.h"
#include "Acordos.h"
#include "AlvoAcordo.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/ledger/BuscaVendaDuplicata.h"
#include "receivables/ledger/PainelBusca.h"
#include "database/SqlPessoa.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace recebiveis;

TfrmVisualizaAcordo::TfrmVisualizaAcordo(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmVisualizaAcordo"));
    setWindowTitle(QStringLiteral("Visualiza Acordos Efetuados"));
    setTag(100000050);
    QRY = new db::Query(DM->ADOConnection1, this);
    QRY->setObjectName(QStringLiteral("QRY"));
    qryFaturas = new db::Query(DM->ADOConnection1, this);
    qryFaturas->setObjectName(QStringLiteral("qryFaturas"));

    Button2 = new QPushButton(QStringLiteral("&Cancelar Acordo"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    MontaPainelBusca(this, QRY,
                     {QStringLiteral("CLIENTE"), QStringLiteral("CÓDIGO DO CLIENTE"),
                      QStringLiteral("CPF"), QStringLiteral("VENDA"), QStringLiteral("DUPLICATA")},
                     QStringLiteral("Pesquisar Por:"), QStringLiteral("Filtro:"), {Button2},
                     {QStringLiteral("Referência"), QStringLiteral("Dt. Vencimento"),
                      QStringLiteral("Valor"), QStringLiteral("Dt. Pagamento"),
                      QStringLiteral("Valor Pago"), QStringLiteral("Funcionário")});
    SetVisible();
    resize(900, 480);

    // Rows painted by the agreement's status: standing black, settled green,
    // broken or cancelled red.
    dbg->datasetModel()->decorator = [this](int row, int, int role) -> QVariant {
        if (role != Qt::ForegroundRole || !QRY->Active() || row >= QRY->RecordCount()) return {};
        switch (QRY->value(row, QRY->fieldIndex(QStringLiteral("idStatusAcordo"))).toInt()) {
        case 1: return QColor(Qt::black);
        case 2: return QColor(Qt::darkGreen);
        case 3:
        case 4: return QColor(Qt::red);
        default: return {};
        }
    };
    Liga(bedtCodigo, &TButtonedEdit::RightButtonClick, [this] { bedtCodigoKeyDown(); });
    Liga(bedtCodigo, &QLineEdit::returnPressed, [this] { bedtCodigoKeyDown(); });
    Liga(dbg, &DBGrid::rowActivated, [this] { dbgDblClick(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

void TfrmVisualizaAcordo::FormShow() {
    TfrmSimples::FormShow();
    PageControl1->setCurrentIndex(0);
    bedtCodigo->setFocus();
}

void TfrmVisualizaAcordo::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nmStatusAcordo"), QStringLiteral("Status do Acordo"), 100});
    dbg->addColumn({QStringLiteral("Tipo"), QStringLiteral("Tipo"), 80});
    dbg->addColumn({QStringLiteral("cd"), QStringLiteral("Código"), 65});
    dbg->addColumn({QStringLiteral("dtAcordo"), QStringLiteral("Dt. Acordo"), 75,
                    Qt::AlignLeft | Qt::AlignVCenter, db::ColumnFormat::Date});
    dbg->addColumn({QStringLiteral("vlTotal"), QStringLiteral("Valor"), 70,
                    Qt::AlignRight | Qt::AlignVCenter, db::ColumnFormat::Money});
    dbg->addColumn({QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), 300});
    dbg->addColumn({QStringLiteral("UsuarioNegocia"), QStringLiteral("Negociante"), 100});
    dbg->addColumn({QStringLiteral("UsuarioCadastra"), QStringLiteral("Cadastro"), 100});
}

// Only agreements of sales and duplicatas of the stores the user works for.
bool TfrmVisualizaAcordo::Pesquisa() {
    const int opcao = cmbLocalizaPor->currentIndex();
    const QString texto = bedtCodigo->text().trimmed();
    if ((opcao == Venda || opcao == Duplicata) && !CodigoNumerico(texto)) {
        Local->MSG_OK(QStringLiteral("Informe somente números para pesquisar por %1!")
                              .arg(cmbLocalizaPor->currentText()));
        bedtCodigo->setFocus();
        return false;
    }
    const db::Dialect& d = DM->ADOConnection1->dialect();
    QString filtro;
    switch (opcao) {
    case Cliente:
        filtro = d.contains(QStringLiteral("P.nmPessoa"), QStringLiteral(":texto"));
        break;
    case CodigoCliente:
        filtro = d.contains(d.castText(QStringLiteral("P.cdPessoa")), QStringLiteral(":texto"));
        break;
    case Cpf:
        filtro = sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("cdCPFCNPJ")) +
                 QStringLiteral(" = :texto");
        break;
    case Venda: filtro = QStringLiteral("V.cdVenda = :codigo"); break;
    default: filtro = QStringLiteral("D.cdDuplicata = :codigo"); break;
    }
    QRY->Close();
    QRY->Parameters.Clear();
    QRY->SQL.setText(
            QStringLiteral("SELECT A.idAcordo, CASE WHEN A.idVenda IS NOT NULL THEN 'Venda' ELSE "
                           "'Duplicata' END AS Tipo, "
                           "COALESCE(V.idVenda, D.idDuplicata) AS id, COALESCE(V.cdVenda, "
                           "D.cdDuplicata) AS cd, A.idStatusAcordo, S.nmStatusAcordo, "
                           "S.flCancelado, A.dtAcordo, A.dtRegistro, A.vlOriginal, A.vlMulta, "
                           "A.vlDesconto, "
                           "COALESCE(A.vlOriginal, 0) + COALESCE(A.vlMulta, 0) - "
                           "COALESCE(A.vlDesconto, 0) AS vlTotal, A.dsObservacao, "
                           "COALESCE(%1, 'N/D') AS UsuarioNegocia, P.nmPessoa, "
                           "%2 AS cdCPFCNPJ, UC.NomeEUsuario AS UsuarioCadastra "
                           "FROM finAcordo A "
                           "LEFT JOIN tbgVenda V ON V.idVenda = A.idVenda "
                           "LEFT JOIN finDuplicata D ON D.idDuplicata = A.idDuplicata ")
                    .arg(sqlpessoa::Usuario(QStringLiteral("UN"), QStringLiteral("NomeEUsuario")),
                         sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("cdCPFCNPJ"))) +
            sqlpessoa::JuntaUsuario(QStringLiteral("UN"), QStringLiteral("A.idFuncionario")) +
            sqlpessoa::JuntaPessoa(QStringLiteral("P"),
                                   QStringLiteral("COALESCE(V.idPessoa, D.idPessoa)")) +
            QStringLiteral("INNER JOIN finStatusAcordo S ON S.idStatusAcordo = A.idStatusAcordo "
                           "INNER JOIN vwUsuario UC ON UC.idUsuario = A.idUsuarioGrava "
                           "WHERE COALESCE(V.idLoja, D.idLoja) IN (SELECT UL.idLoja FROM "
                           "segUsuarioLoja UL WHERE UL.idPessoa = :usuario) AND ") +
            filtro + QStringLiteral(" ORDER BY 3, 4, A.dtAcordo, P.nmPessoa"));
    QRY->ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    if (opcao == Venda || opcao == Duplicata)
        QRY->ParamByName(QStringLiteral("codigo")).Value = texto.toLongLong();
    // A document as it is kept: punctuation left out, an alphanumeric CNPJ's letters in upper case.
    else
        QRY->ParamByName(QStringLiteral("texto")).Value =
                db::Dialect::searchText(opcao == Cpf ? TGeral::LimpaCNPJ(texto) : texto);
    Local->AbreConexao(*QRY);
    SetVisible();
    return true;
}

void TfrmVisualizaAcordo::bedtCodigoKeyDown() {
    if (bedtCodigo->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Busca inválida!"));
        bedtCodigo->setFocus();
        return;
    }
    PageControl1->setCurrentIndex(0);
    if (!Pesquisa()) return;
    if (QRY->IsEmpty()) Local->MSG_OK(QStringLiteral("Nenhum acordo encontrado!"));
}

void TfrmVisualizaAcordo::MontaFaturas() {
    CHaveID = QRY->FieldByName(QStringLiteral("idAcordo")).AsInteger();
    flVenda =
            QRY->FieldByName(QStringLiteral("Tipo")).AsString().trimmed() == QLatin1String("Venda");
    qryFaturas->Close();
    qryFaturas->Parameters.Clear();
    qryFaturas->SQL.setText(QStringLiteral(
            "SELECT F.idFatura, F.cdReferencia, F.vlFatura, F.dtVencimento, F.dtPago, F.vlPago, "
            "U.NomeEUsuario "
            "FROM finFaturaAcordo L INNER JOIN tbgFatura F ON F.idFatura = L.idFatura "
            "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
            "WHERE L.idAcordo = :acordo ORDER BY F.dtVencimento, F.idFatura"));
    qryFaturas->ParamByName(QStringLiteral("acordo")).Value = CHaveID;
    Local->AbreConexao(*qryFaturas);
    lsvFaturas->clear();
    const QDate hoje = Local->dtServidor.date();
    for (qryFaturas->First(); !qryFaturas->Eof(); qryFaturas->Next()) {
        const auto f = [this](const char* c) { return qryFaturas->FieldByName(QLatin1String(c)); };
        const bool paga = !f("vlPago").IsNull();
        const QDate venc = f("dtVencimento").AsDateTime().date();
        auto* it = new QTreeWidgetItem(
                lsvFaturas, {f("cdReferencia").AsString().trimmed(),
                             venc.toString(QStringLiteral("dd/MM/yyyy")),
                             ValorLista(f("vlFatura").AsCurrency()),
                             f("dtPago").IsNull() ? QString()
                                                  : f("dtPago").AsDateTime().toString(
                                                            QStringLiteral("dd/MM/yyyy")),
                             paga ? ValorLista(f("vlPago").AsCurrency()) : QString(),
                             f("NomeEUsuario").AsString().trimmed()});
        it->setData(0, Qt::UserRole, f("idFatura").AsInteger());
        QColor cor;
        if (paga)
            cor = Qt::darkGreen;
        else if (venc < hoje)
            cor = Qt::red;
        else if (venc == hoje)
            cor = QColor(218, 175, 3);
        if (cor.isValid())
            for (int c = 0; c < 6; ++c) it->setForeground(c, cor);
    }
}

void TfrmVisualizaAcordo::dbgDblClick() {
    if (!QRY->Active() || QRY->IsEmpty()) return;
    MontaFaturas();
    PageControl1->setCurrentWidget(tbsFaturas);
}

void TfrmVisualizaAcordo::Button2Click() {
    if (!QRY->Active() || QRY->IsEmpty()) return;
    MontaFaturas();
    PageControl1->setCurrentWidget(tbsResultados);
    if (QRY->FieldByName(QStringLiteral("flCancelado")).AsInteger() != 0) {
        Local->MSG_OK(QStringLiteral("Acordo Já se Encontra Cancelado"), true);
        return;
    }
    for (qryFaturas->First(); !qryFaturas->Eof(); qryFaturas->Next())
        if (!qryFaturas->FieldByName(QStringLiteral("vlPago")).IsNull()) {
            Local->MSG_OK(QStringLiteral("Não é possível cancelada um acordo com faturas pagas!"));
            return;
        }
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja cancelar o acordo ?")) != mrYes)
        return;
    try {
        // The procedure checks again that nothing of it was paid meanwhile.
        if (CancelaAcordo(*DM->ADOConnection1, CHaveID, flVenda, Local->nmLogin))
            Local->MSG_OK(QStringLiteral("Acordo cancelado com sucesso!"));
        else
            Local->MSG_OK(QStringLiteral("Erro ao cancelar o acordo!"));
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    Pesquisa();
}
