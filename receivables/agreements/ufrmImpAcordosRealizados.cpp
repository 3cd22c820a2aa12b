#include "ufrmImpAcordosRealizados.h"
#include "Campos.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/Regional.h"
#include "database/SqlPessoa.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QGroupBox* periodoAcordo(QWidget* pai, const QString& titulo, QCheckBox* caixa,
                         TCampoPeriodo* periodo) {
    auto* g = new QGroupBox(titulo, pai);
    auto* l = new QVBoxLayout(g);
    if (caixa) l->addWidget(caixa);
    l->addWidget(periodo);
    return g;
}

TDefinicaoPeriodo definicaoAcordo(const char* inicio, const char* fim, const QString& rotulo) {
    TDefinicaoPeriodo d;
    d.NomeInicio = QLatin1String(inicio);
    d.NomeFim = QLatin1String(fim);
    d.RotuloInicio = rotulo;
    d.RotuloFim = QString();
    d.Controle = TControlePeriodo::Seletor;
    return d;
}

// The rows of the detail as the summaries read them.
struct LinhaAcordo {
    std::vector<report::Value> v;
};

} // namespace

TfrmImpAcordosRealizados::TfrmImpAcordosRealizados(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(QStringLiteral("frmImpAcordosRealizados"));
    setWindowTitle(QStringLiteral("Impressão de Acordos Realizados"));
    setTag(100000053);
    Filtro->CriaLojas(this, QStringLiteral("LOJAS"));
    Filtro->Lojas->chkTodos->setObjectName(QStringLiteral("chkLoja"));
    Vendedores = Filtro->CriaLista(this, QStringLiteral("EXECUTANTE"), QStringLiteral("Vendedor"),
                                   QStringLiteral("SELECT idUsuario AS id, NomeEUsuario AS nome "
                                                  "FROM vwUsuario ORDER BY nmLogin"));
    Vendedores->chkTodos->setText(QStringLiteral("Marcar todos"));
    StatusAcordo = Filtro->CriaLista(
            this, QStringLiteral("STATUS DO ACORDO"), QStringLiteral("StatuAcordo"),
            QStringLiteral(
                    "SELECT idStatusAcordo AS id, nmStatusAcordo AS nome FROM finStatusAcordo "
                    "ORDER BY idStatusAcordo"));
    StatusAcordo->chkTodos->hide();
    TCampoPeriodo* acordo = Filtro->CriaPeriodo(
            this, definicaoAcordo("dtpIni", "dtpFim", QStringLiteral("Acordo Realizado Entre:")));
    dtpIni = acordo->dtpInicio;
    dtpFim = acordo->dtpFim;
    chkFaturas = new QCheckBox(QStringLiteral("FILTRAR POR PAGAMENTO"), this);
    chkFaturas->setObjectName(QStringLiteral("chkFaturas"));
    PeriodoPagamento = Filtro->CriaPeriodo(
            this, definicaoAcordo("dtiniPag", "dtFimPag", QStringLiteral("Pagamento Entre:")));
    dtiniPag = PeriodoPagamento->dtpInicio;
    dtFimPag = PeriodoPagamento->dtpFim;
    chkQuebraAcordo = new QCheckBox(QStringLiteral("FILTRAR POR QUEBRA DE ACORDO"), this);
    chkQuebraAcordo->setObjectName(QStringLiteral("chkQuebraAcordo"));
    PeriodoQuebra = Filtro->CriaPeriodo(
            this, definicaoAcordo("dtIniQA", "dtFimQA", QStringLiteral("Quebra de Acordo Entre:")));
    dtIniQA = PeriodoQuebra->dtpInicio;
    dtFimQA = PeriodoQuebra->dtpFim;
    CriaVisualizar()->setAutoDefault(false);
    ArquivoRelatorio = QStringLiteral("AcordosRealizados.fr3");

    auto* datas = new QHBoxLayout;
    datas->addWidget(periodoAcordo(this, QStringLiteral("PERÍODO DO ACORDO"), nullptr, acordo));
    datas->addWidget(periodoAcordo(this, QString(), chkFaturas, PeriodoPagamento));
    datas->addWidget(periodoAcordo(this, QString(), chkQuebraAcordo, PeriodoQuebra));
    auto* listas = new QHBoxLayout;
    listas->addWidget(Filtro->Lojas);
    listas->addWidget(Vendedores);
    listas->addWidget(StatusAcordo);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    baixo->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(datas);
    l->addLayout(listas, 1);
    l->addLayout(baixo);
    resize(900, 520);

    connect(chkFaturas, &QCheckBox::toggled, PeriodoPagamento, &QWidget::setEnabled);
    connect(chkQuebraAcordo, &QCheckBox::toggled, PeriodoQuebra, &QWidget::setEnabled);
}

void TfrmImpAcordosRealizados::FormShow() {
    TfrmRelatorio::FormShow();
    chkFaturas->setChecked(false);
    chkQuebraAcordo->setChecked(false);
    PeriodoPagamento->setEnabled(false);
    PeriodoQuebra->setEnabled(false);
    for (int i = 0; i < StatusAcordo->clb->count(); ++i)
        if (StatusAcordo->clb->item(i)->data(Qt::UserRole).toInt() == 1)
            StatusAcordo->clb->item(i)->setCheckState(Qt::Checked);
}

// Stores: the ticked ones, or with none ticked every store the user works
// for. Agreements without a negotiating employee are reported too.
bool TfrmImpAcordosRealizados::MontaDados() {
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    Lojas = lojas.Todos ? QStringLiteral("TODAS AS LOJAS")
                        : lojas.Textos.join(QStringLiteral(", "));
    QString sql =
            QStringLiteral("SELECT X.* FROM (SELECT A.idAcordo, A.dtAcordo, CASE WHEN A.idVenda IS "
                           "NULL THEN 'Duplicata' ELSE 'Venda' END AS Tipo, "
                           "COALESCE(V.idVenda, D.idDuplicata) AS id, COALESCE(V.cdVenda, "
                           "D.cdDuplicata) AS cd, A.vlOriginal, A.vlMulta, A.vlDesconto, "
                           "COALESCE(A.vlOriginal, 0) + COALESCE(A.vlMulta, 0) - "
                           "COALESCE(A.vlDesconto, 0) AS vlTotal, "
                           "CAST(P.cdPessoa AS TEXT) || ' - ' || P.nmPessoa AS nmPessoa, "
                           "P.nmPessoa AS nmCliente, A.dsObservacao, A.idFuncionario, "
                           "%1 AS nmLogin, COALESCE(%2, '- SEM FUNCIONÁRIO DEFINIDO -') AS "
                           "nmUsuario, F.idFatura, F.cdReferencia, F.dtVencimento, "
                           "F.vlFatura, F.vlPago, F.dtPago, A.idStatusAcordo, S.nmStatusAcordo, "
                           "%3 || ' - ' || %4 AS nmCidade, "
                           "%5 AS nmBairro, L.idLoja, L.nmLoja, "
                           "COALESCE((SELECT MAX(EV.dtEvento) FROM tbgEventoVenda EV WHERE "
                           "EV.idVenda = A.idVenda AND EV.idTipoEvento = 14), "
                           "(SELECT MAX(ED.dtEvento) FROM finDuplicataEvento ED WHERE "
                           "ED.idDuplicata = A.idDuplicata AND ED.idTipoEvento = 14)) AS dtQA "
                           "FROM finAcordo A "
                           "LEFT JOIN tbgVenda V ON V.idVenda = A.idVenda "
                           "LEFT JOIN finDuplicata D ON D.idDuplicata = A.idDuplicata ")
                    .arg(sqlpessoa::Usuario(QStringLiteral("U"), QStringLiteral("nmLogin")),
                         sqlpessoa::Usuario(QStringLiteral("U"), QStringLiteral("nmUsuario")),
                         sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("nmCidade")),
                         sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("sgEstado")),
                         sqlpessoa::Endereco(QStringLiteral("E"), QStringLiteral("nmBairro"))) +
            sqlpessoa::JuntaPessoa(QStringLiteral("P"),
                                   QStringLiteral("COALESCE(V.idPessoa, D.idPessoa)")) +
            sqlpessoa::JuntaEndereco(QStringLiteral("E"), QStringLiteral("P.idLogradouro")) +
            QStringLiteral("INNER JOIN finFaturaAcordo FA ON FA.idAcordo = A.idAcordo "
                           "INNER JOIN tbgFatura F ON F.idFatura = FA.idFatura ") +
            sqlpessoa::JuntaUsuario(QStringLiteral("U"), QStringLiteral("A.idFuncionario")) +
            QStringLiteral("INNER JOIN finStatusAcordo S ON S.idStatusAcordo = A.idStatusAcordo "
                           "LEFT JOIN tbgLoja L ON L.idLoja = COALESCE(V.idLoja, D.idLoja)) X "
                           "WHERE ") +
            TPeriodo::Condicao(QStringLiteral("X.dtAcordo")) +
            Filtro->CondicaoLojas(QStringLiteral("X.idLoja")) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("X.idFuncionario"),
                                         Vendedores->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("X.idStatusAcordo"),
                                         StatusAcordo->Selecao().Ids);
    if (chkFaturas->isChecked())
        sql += QStringLiteral(" AND ") +
               TPeriodo::Condicao(QStringLiteral("X.dtPago"), QStringLiteral("pag"));
    if (chkQuebraAcordo->isChecked())
        sql += QStringLiteral(" AND ") +
               TPeriodo::Condicao(QStringLiteral("X.dtQA"), QStringLiteral("qa"));
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sql + QStringLiteral(" ORDER BY X.idAcordo, X.dtVencimento, X.idFatura"));
    Filtro->Periodo->Le()->Vincula(q);
    if (chkFaturas->isChecked()) PeriodoPagamento->Le()->Vincula(q, QStringLiteral("pag"));
    if (chkQuebraAcordo->isChecked()) PeriodoQuebra->Le()->Vincula(q, QStringLiteral("qa"));
    Local->AbreConexao(q);

    const QStringList colunas{QStringLiteral("idAcordo"),
                              QStringLiteral("dtAcordo"),
                              QStringLiteral("Tipo"),
                              QStringLiteral("id"),
                              QStringLiteral("cd"),
                              QStringLiteral("vlOriginal"),
                              QStringLiteral("vlMulta"),
                              QStringLiteral("vlDesconto"),
                              QStringLiteral("vlTotal"),
                              QStringLiteral("nmPessoa"),
                              QStringLiteral("nmCliente"),
                              QStringLiteral("dsObservacao"),
                              QStringLiteral("idFuncionario"),
                              QStringLiteral("nmLogin"),
                              QStringLiteral("nmUsuario"),
                              QStringLiteral("idFatura"),
                              QStringLiteral("cdReferencia"),
                              QStringLiteral("dtVencimento"),
                              QStringLiteral("vlFatura"),
                              QStringLiteral("vlPago"),
                              QStringLiteral("dtPago"),
                              QStringLiteral("vlPagoFormatado"),
                              QStringLiteral("idStatusAcordo"),
                              QStringLiteral("nmStatusAcordo"),
                              QStringLiteral("nmCidade"),
                              QStringLiteral("nmBairro"),
                              QStringLiteral("idLoja"),
                              QStringLiteral("nmLoja"),
                              QStringLiteral("dtQA")};
    const auto idx = [&colunas](const char* c) {
        return static_cast<size_t>(colunas.indexOf(QLatin1String(c)));
    };
    std::vector<LinhaAcordo> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        LinhaAcordo l;
        for (const QString& c : colunas) {
            if (c == QLatin1String("dtPago") || c == QLatin1String("vlPagoFormatado")) {
                l.v.emplace_back();
                continue;
            }
            const db::Field f = q.FieldByName(c);
            if (f.IsNull())
                l.v.emplace_back();
            else if (c.startsWith(QLatin1String("vl")))
                l.v.emplace_back(f.AsCurrency());
            else if (c.startsWith(QLatin1String("dt")))
                l.v.emplace_back(f.AsDateTime());
            else if (c.startsWith(QLatin1String("id")) || c == QLatin1String("cd"))
                l.v.emplace_back(static_cast<qint64>(f.AsInteger()));
            else
                l.v.emplace_back(f.AsString().trimmed());
        }
        const db::Field pago = q.FieldByName(QStringLiteral("dtPago"));
        if (!pago.IsNull())
            l.v[idx("dtPago")] = pago.AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        if (!q.FieldByName(QStringLiteral("vlPago")).IsNull())
            l.v[idx("vlPagoFormatado")] =
                    QStringLiteral("R$ ") +
                    regional::formatGrouped(
                            q.FieldByName(QStringLiteral("vlPago")).AsCurrency().toDouble(), 2);
        linhas.push_back(std::move(l));
    }

    // The summaries, over the detail rows.
    struct Soma {
        Currency total, pago;
        bool algumPago = false;
        int qtFatura = 0, qtPago = 0;
        QSet<qint64> acordos;
        void add(const LinhaAcordo& l, size_t vlFatura, size_t vlPago, size_t idAcordo) {
            total += l.v[vlFatura].toMoney();
            if (!l.v[vlPago].isNull()) {
                pago += l.v[vlPago].toMoney();
                algumPago = true;
                ++qtPago;
            }
            ++qtFatura;
            acordos.insert(l.v[idAcordo].toInt());
        }
        report::Value totalPago() const {
            return algumPago ? report::Value(pago) : report::Value();
        }
    };
    QMap<QString, Soma> porLoja;
    QMap<std::tuple<QString, QString, qint64, QString>, Soma> porFuncionario;
    for (const LinhaAcordo& l : linhas) {
        porLoja[l.v[idx("nmLoja")].toText()].add(l, idx("vlFatura"), idx("vlPago"),
                                                 idx("idAcordo"));
        porFuncionario[{l.v[idx("nmUsuario")].toText(), l.v[idx("Tipo")].toText(),
                        l.v[idx("cd")].toInt(), l.v[idx("nmCliente")].toText()}]
                .add(l, idx("vlFatura"), idx("vlPago"), idx("idAcordo"));
    }
    qryResumoLoja = std::make_shared<report::TableDataSource>(QStringList{
            QStringLiteral("nmLoja"), QStringLiteral("Total"), QStringLiteral("TotalPago"),
            QStringLiteral("vlRestante"), QStringLiteral("QtdFatura"), QStringLiteral("QtdPago"),
            QStringLiteral("QtdAcordo")});
    for (auto it = porLoja.cbegin(); it != porLoja.cend(); ++it)
        qryResumoLoja->appendRow({it.key(), it->total, it->totalPago(), it->total - it->pago,
                                  it->qtFatura, it->qtPago, static_cast<int>(it->acordos.size())});
    QMap<QString, int> linhasPorFuncionario;
    for (auto it = porFuncionario.cbegin(); it != porFuncionario.cend(); ++it)
        ++linhasPorFuncionario[std::get<0>(it.key())];
    qryResumoFuncionario = std::make_shared<report::TableDataSource>(QStringList{
            QStringLiteral("nmUsuario"), QStringLiteral("Tipo"), QStringLiteral("cd"),
            QStringLiteral("nmCliente"), QStringLiteral("Total"), QStringLiteral("TotalPago"),
            QStringLiteral("vlRestante"), QStringLiteral("QtdFatura"), QStringLiteral("QtdPago"),
            QStringLiteral("qtAcordo"), QStringLiteral("qtAcordoTotal")});
    for (auto it = porFuncionario.cbegin(); it != porFuncionario.cend(); ++it) {
        const auto& [usuario, tipo, cd, cliente] = it.key();
        qryResumoFuncionario->appendRow({usuario, tipo, cd, cliente, it->total, it->totalPago(),
                                         it->total - it->pago, it->qtFatura, it->qtPago,
                                         linhasPorFuncionario.value(usuario),
                                         static_cast<int>(porFuncionario.size())});
    }

    std::stable_sort(linhas.begin(), linhas.end(),
                     [&idx](const LinhaAcordo& a, const LinhaAcordo& b) {
                         for (const char* c : {"nmLoja", "Tipo", "id", "idAcordo"}) {
                             const int r = a.v[idx(c)].compare(b.v[idx(c)]);
                             if (r != 0) return r < 0;
                         }
                         return false;
                     });
    qryAcordos = std::make_shared<report::TableDataSource>(colunas);
    for (LinhaAcordo& l : linhas) qryAcordos->appendRow(std::move(l.v));
    return qryAcordos->rowCount() > 0;
}

bool TfrmImpAcordosRealizados::Prepara() {
    if (!MontaDados()) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    frxReport.setDataset(QStringLiteral("Relatorio"), qryAcordos);
    using report::ColumnKind;
    frxReport.setColumns(
            QStringLiteral("Relatorio"),
            {{QStringLiteral("nmLoja"), QStringLiteral("Loja"), ColumnKind::Text},
             {QStringLiteral("Tipo"), QStringLiteral("Tipo"), ColumnKind::Text},
             {QStringLiteral("cd"), QStringLiteral("Código"), ColumnKind::Text},
             {QStringLiteral("dtAcordo"), QStringLiteral("Dt. Acordo"), ColumnKind::Date},
             {QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), ColumnKind::Text},
             {QStringLiteral("nmUsuario"), QStringLiteral("Negociante"), ColumnKind::Text},
             {QStringLiteral("nmStatusAcordo"), QStringLiteral("Status"), ColumnKind::Text},
             {QStringLiteral("cdReferencia"), QStringLiteral("Parcela"), ColumnKind::Text},
             {QStringLiteral("dtVencimento"), QStringLiteral("Vencimento"), ColumnKind::Date},
             {QStringLiteral("vlFatura"), QStringLiteral("Valor"), ColumnKind::Money},
             {QStringLiteral("dtPago"), QStringLiteral("Pagamento"), ColumnKind::Text},
             {QStringLiteral("vlPago"), QStringLiteral("Valor Pago"), ColumnKind::Money},
             {QStringLiteral("dtQA"), QStringLiteral("Quebra"), ColumnKind::Date}});
    frxReport.setDataset(QStringLiteral("ResumoLoja"), qryResumoLoja);
    frxReport.setDataset(QStringLiteral("ResumoFuncionario"), qryResumoFuncionario);
    Variaveis = {{QStringLiteral("PERIODO"),
                  QStringLiteral("Perído De ") + Filtro->Periodo->Le()->Texto()},
                 {QStringLiteral("LOJAVISUALIZA"), QStringLiteral("Lojas: ") + Lojas}};
    return true;
}
