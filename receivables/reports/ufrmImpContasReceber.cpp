#include "ufrmImpContasReceber.h"
#include "CarteiraInadimplencia.h"
#include "ContasReceber.h"
#include "core/ArquivoCSV.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Regional.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

using contasreceber::Valor;

const QString TfrmImpContasReceber::CabecalhoCSV = QStringLiteral(
    "Cliente;Nascimento;CPF/CNPJ;Cód. Cliente;Endereço;Nº Endereço;Bairro;Cidade;Estado;Complemento;Tipo;dt. Compra;"
    "Cód. Compra;Ref.;Vencimento;Qt. Dias Vencido;vl. Original;vl. Multa;vl. total");

namespace {

// One branch of the selection: the owner O (a duplicata or a sale) with its
// customer, address, store (one the user may see), region, unpaid booklet
// instalments, band and the store's interest parameters.
QString ramo(bool venda) {
    const QString dono = venda ? QStringLiteral(
                                     "V.dtVenda AS dtVenda, S.nmStatusAdimplencia, V.idVenda AS ID, V.cdVenda AS CD, 1 AS cdTipo, "
                                     "'VENDA' AS Tipo, ")
                               : QStringLiteral(
                                     "COALESCE(V.dtEmissao, V.dtRegistro) AS dtVenda, S.nmStatusAdimplencia, V.idDuplicata AS ID, "
                                     "V.cdDuplicata AS CD, 0 AS cdTipo, 'DUPLICATA' AS Tipo, ");
    return QStringLiteral("SELECT ") + contasreceber::ColunasCliente() + QStringLiteral(", ") + dono +
           QStringLiteral("F.cdReferencia, F.dtVencimento, F.vlFatura, COALESCE(PL.vlJuros, 0) AS vlJurosLoja, "
                          "COALESCE(PL.qtDiasJuros, 0) AS qtDiasJuros, ") +
           (venda ? QStringLiteral("PV.dsProdutosVenda") : QStringLiteral("'DUPLICATA'")) +
           QStringLiteral(" AS dsProdutosVenda FROM ") +
           (venda ? QStringLiteral("tbgVenda V LEFT JOIN vwProdutosVenda PV ON PV.idVenda = V.idVenda ")
                  : QStringLiteral("finDuplicata V ")) +
           QStringLiteral("JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                          "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                          "JOIN tbgLoja L ON L.idLoja = V.idLoja "
                          "JOIN vwLojaVisibilidade LV ON LV.idLoja = V.idLoja AND LV.idPessoa = :usuario "
                          "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao ") +
           (venda ? QStringLiteral("JOIN tbgFatura F ON F.idVenda = V.idVenda ")
                  : QStringLiteral("JOIN tbgFatura F ON F.idDuplicata = V.idDuplicata ")) +
           QStringLiteral("JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
                          "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = V.idStatusAdimplencia "
                          "LEFT JOIN vwParametroLoja PL ON PL.idLoja = V.idLoja "
                          "WHERE FP.flEmiteCarne = 1 AND F.dtPago IS NULL AND F.vlPago IS NULL AND F.flExcluida = 0 "
                          "AND F.dtVencimento >= :dtInicio AND F.dtVencimento < :dtFimMaisUm");
}

QString data(const report::Value& v) {
    return v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}
QString texto(const report::Value& v) { return v.isNull() ? QString() : v.toText().trimmed(); }
QString dinheiro(const Currency& c) { return regional::formatFixed(c.roundedToCents().toDouble(), 2); }
Currency moeda(const report::Value& v) { return v.isNull() ? Currency() : v.toMoney(); }

} // namespace

TfrmImpContasReceber::TfrmImpContasReceber(QWidget* parent) : TfrmSimples(parent) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpContasReceber"));
    setWindowTitle(QStringLiteral("Relatório de Contas a Receber - Em Aberto"));
    Filtro = new TFiltroRelatorio(TFonteLojas::Atribuidas, this);
    Filtro->CriaRegioes(this, QStringLiteral("Região:"));
    Filtro->CriaLojas(this, QStringLiteral("Lojas:"));
    clbAdimplencia =
        Filtro->CriaLista(this, QStringLiteral("Status da Adimplência:"), QStringLiteral("Adimplencia"), contasreceber::SqlStatus);
    clbAdimplencia->chkTodos->setObjectName(QStringLiteral("chkStatusAdmiplencia"));
    Endereco = new contasreceber::TFiltroEndereco(*Filtro, this);
    clbFormaPagamento = Filtro->CriaLista(this, QStringLiteral("Formas de Pagamento:"), QStringLiteral("FormaPagamento"),
                                          QStringLiteral("SELECT idFormaPagamento AS id, dsFormaPagamento AS nome FROM finFormaPagamento "
                                                         "WHERE flEmiteCarne = 1 ORDER BY dsFormaPagamento"));
    clbFormaPagamento->chkTodos->setObjectName(QStringLiteral("chkFormas"));
    clbConvenio = Filtro->CriaLista(this, QStringLiteral("Convênio:"), QStringLiteral("Convenio"), contasreceber::SqlConvenios);
    clbConvenio->chkTodos->setObjectName(QStringLiteral("chkConvenios"));
    cmbNegativacao = new QComboBox(this);
    cmbNegativacao->setObjectName(QStringLiteral("cmbNegativacao"));
    cmbNegativacao->addItems({QStringLiteral("TODOS"), QStringLiteral("SIM"), QStringLiteral("NÃO")});
    edtIni = TFiltroRelatorio::CriaEditData(this, QStringLiteral("edtIni"));
    edtFim = TFiltroRelatorio::CriaEditData(this, QStringLiteral("edtFim"));
    Button1 = new QPushButton(QStringLiteral("Visualizar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QToolButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setText(QStringLiteral("Exportar"));
    Button2->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(Button2);
    Excel1 = menu->addAction(QStringLiteral("Excel"));
    Excel1->setObjectName(QStringLiteral("Excel1"));
    CSV1 = menu->addAction(QStringLiteral("CSV"));
    CSV1->setObjectName(QStringLiteral("CSV1"));
    Button2->setMenu(menu);

    auto* datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Vencimento entre:"), this));
    datas->addWidget(edtIni);
    datas->addWidget(new QLabel(QStringLiteral("e"), this));
    datas->addWidget(edtFim);
    datas->addStretch();
    datas->addWidget(new QLabel(QStringLiteral("Negativação no SPC"), this));
    datas->addWidget(cmbNegativacao);
    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(clbAdimplencia, 0, 2);
    listas->addWidget(Endereco->clbCidade, 1, 0);
    listas->addWidget(Endereco->clbBairro, 1, 1);
    listas->addWidget(clbFormaPagamento, 1, 2);
    listas->addWidget(clbConvenio, 2, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(datas);
    l->addLayout(listas, 1);
    l->addLayout(botoes);

    connect(Button1, &QPushButton::clicked, this, [this] { Evento([this] { Button1Click(); }); });
    connect(Button2, &QToolButton::clicked, Button2, &QToolButton::showMenu);
    connect(CSV1, &QAction::triggered, this, [this] { Evento([this] { CSV1Click(); }); });
    connect(Excel1, &QAction::triggered, this, [this] { Evento([this] { Excel1Click(); }); });
    resize(900, 640);
}

void TfrmImpContasReceber::FormShow() {
    TfrmSimples::FormShow();
    const QDate hoje = Local->dtServidor.date();
    edtIni->setText(QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    edtFim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    MontaFiltros();
}

void TfrmImpContasReceber::MontaFiltros() {
    Filtro->Monta();
    // Every band but "not invoiced" (1) and "settled" (8) to start with.
    for (int i = 0; i < clbAdimplencia->clb->count(); ++i) {
        QListWidgetItem* item = clbAdimplencia->clb->item(i);
        const int id = item->data(Qt::UserRole).toInt();
        item->setCheckState(id == 1 || id == 8 ? Qt::Unchecked : Qt::Checked);
    }
    Endereco->MontaBairros();
}

void TfrmImpContasReceber::MontaRelatorio() {
    QString condicoes = Filtro->CondicaoLojas(QStringLiteral("V.idLoja")) +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("L.idRegiao"), contasreceber::Chaves(Regiao)) +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idStatusAdimplencia"), contasreceber::Chaves(Adimplencias)) +
                        Endereco->Condicoes() +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("F.idFormaPagamento"), contasreceber::Chaves(Formas)) +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idConvenio"), contasreceber::Chaves(Convenios)) +
                        contasreceber::CondicaoNegativacao(cmbNegativacao->currentText());
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(ramo(false) + condicoes + QStringLiteral(" UNION ALL ") + ramo(true) + condicoes +
                  QStringLiteral(" ORDER BY nmCidade, nmBairro, ID, dtVencimento, cdTipo"));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    TPeriodo{dtIni, dtFim}.Vincula(q);
    Local->AbreConexao(q);
    // Days overdue and interest as of now, on the server's clock.
    const QDateTime agora = Local->DataServidor();
    Relatorio = contasreceber::Tabela(
        q, {{QStringLiteral("dtNascimento"), QStringLiteral("dtVenda"), QStringLiteral("dtVencimento")}, {QStringLiteral("vlFatura"),
                                                                                                         QStringLiteral("vlJurosLoja")}},
        {QStringLiteral("qtDias"), QStringLiteral("vlMulta")}, [&agora](db::Query& r) {
            const QDateTime vencimento = r.FieldByName(QStringLiteral("dtVencimento")).AsDateTime();
            const Currency multa = contasreceber::Juros(r.FieldByName(QStringLiteral("vlFatura")).AsCurrency().roundedToCents(),
                                                        r.FieldByName(QStringLiteral("vlJurosLoja")).AsCurrency(),
                                                        r.FieldByName(QStringLiteral("qtDiasJuros")).AsInteger(), vencimento, agora);
            return std::vector<report::Value>{contasreceber::DiasAtraso(vencimento, agora), multa};
        });
}

void TfrmImpContasReceber::MontaResumoLoja() {
    struct Soma {
        qint64 qtd = 0;
        Currency fatura, multa;
    };
    std::map<QString, Soma> lojas;
    for (int r = 0; r < Relatorio->rowCount(); ++r) {
        Soma& s = lojas[texto(Valor(*Relatorio, r, QStringLiteral("nmLoja")))];
        s.qtd += 1;
        s.fatura += moeda(Valor(*Relatorio, r, QStringLiteral("vlFatura")));
        s.multa += moeda(Valor(*Relatorio, r, QStringLiteral("vlMulta")));
    }
    ResumoLoja = std::make_shared<report::TableDataSource>(QStringList{
        QStringLiteral("nmLoja"), QStringLiteral("Qtd"), QStringLiteral("vlFatura"), QStringLiteral("vlMulta"), QStringLiteral("vlTotal")});
    for (const auto& [nome, s] : lojas) ResumoLoja->appendRow({nome, s.qtd, s.fatura, s.multa, s.fatura + s.multa});
}

bool TfrmImpContasReceber::Prepara(const QString& MensagemVazio, bool IconeErro) {
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    Lojas = lojas.IdLista();
    LegendaLojas = lojas.Legenda(QStringLiteral("TODAS AS LOJAS"));
    Bairros = Endereco->clbBairro->Selecao().IdLista();
    Adimplencias = clbAdimplencia->Selecao().IdLista();
    Formas = clbFormaPagamento->Selecao().IdLista();
    Convenios = clbConvenio->Selecao().IdLista();
    Regiao = Filtro->SelecaoRegioes().IdLista();
    const auto inicio = TFiltroRelatorio::LeData(edtIni, QStringLiteral("Verifique a data inicial!"));
    if (!inicio) return false;
    const auto fim = TFiltroRelatorio::LeData(edtFim, QStringLiteral("Verifique a data final!"));
    if (!fim) return false;
    dtIni = *inicio;
    dtFim = *fim;
    MontaRelatorio();
    if (Relatorio->rowCount() == 0) {
        Local->MSG_OK(MensagemVazio, IconeErro);
        return false;
    }
    return true;
}

void TfrmImpContasReceber::Button1Click() {
    if (!Prepara(QStringLiteral("Nenhum lançamento encontrado!"), false)) return;
    MontaResumoLoja();
    frxReport.setDataset(QStringLiteral("Relatorio"), Relatorio);
    frxReport.setDataset(QStringLiteral("ResumoLoja"), ResumoLoja);
    TFiltroRelatorio::Visualiza(frxReport, QStringLiteral("ContasReceberGeral.fr3"),
                                {{QStringLiteral("Lojas"), QStringLiteral("Lojas: ") + LegendaLojas},
                                 {QStringLiteral("PerIodo"), QStringLiteral("PerÍodo: ") + dtIni.toString(QStringLiteral("dd/MM/yyyy")) +
                                                                 QStringLiteral(" a ") + dtFim.toString(QStringLiteral("dd/MM/yyyy"))}});
}

void TfrmImpContasReceber::CSV1Click() {
    if (!Prepara(QStringLiteral("Não Há dados Para se Mostrar!"), true)) return;
    MontaCSV();
}

void TfrmImpContasReceber::Excel1Click() {
    if (!Prepara(QStringLiteral("Não Há dados Para se Mostrar!"), true)) return;
    MontaResumoLoja();
    MontaExcel();
    Local->MostraExcel(Excel, QStringLiteral("ContasReceber"));
}

namespace {
// The 19 values of a row, as the file and the sheet write them: columns 1 to
// 16 text, 17 to 19 money.
struct LinhaExportada {
    QStringList textos;
    Currency fatura, multa;
};
LinhaExportada linhaExportada(const report::DataSource& t, int r) {
    auto v = [&](const char* c) { return Valor(t, r, QLatin1String(c)); };
    LinhaExportada l;
    l.textos = {texto(v("nmPessoa")),     data(v("dtNascimento")), texto(v("cdCPFCNPJ")),   texto(v("cdPessoa")),
                texto(v("nmLogradouro")), texto(v("nnEndereco")),  texto(v("nmBairro")),    texto(v("nmCidade")),
                texto(v("sgEstado")),     texto(v("dsComplemento")), texto(v("Tipo")),      data(v("dtVenda")),
                texto(v("CD")),           texto(v("cdReferencia")), data(v("dtVencimento")), texto(v("qtDias"))};
    l.fatura = moeda(v("vlFatura"));
    l.multa = moeda(v("vlMulta"));
    return l;
}
} // namespace

QStringList TfrmImpContasReceber::LinhasCSV() const {
    QStringList linhas{CabecalhoCSV};
    for (int r = 0; r < Relatorio->rowCount(); ++r) {
        const LinhaExportada l = linhaExportada(*Relatorio, r);
        QStringList campos;
        for (const QString& t : l.textos) campos << csv::Texto(t);
        campos << dinheiro(l.fatura) << dinheiro(l.multa) << dinheiro(l.fatura + l.multa);
        linhas << csv::Linha(campos);
    }
    return linhas;
}

void TfrmImpContasReceber::MontaCSV() {
    const QStringList linhas = LinhasCSV();
    QString pasta;
    if (!Local->SelectDirectory(QStringLiteral("Selecione uma pasta para baixar os arquivos:"), QString(), pasta)) return;
    // The folder as chosen, with or without its closing separator.
    const QString arquivo = QDir(QDir::fromNativeSeparators(pasta)).filePath(QStringLiteral("Lista.CSV"));
    if (QFileInfo::exists(arquivo) &&
        Local->MSG_SIM_NAO(QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?").arg(QDir::toNativeSeparators(arquivo))) != mrYes)
        return;
    csv::Grava(arquivo, linhas);
    Local->MSG_OK(QStringLiteral("Arquivo Salvo com SUcesso!"));
}

void TfrmImpContasReceber::MontaExcel() {
    Excel = excel::Workbook();
    const QString periodo = QStringLiteral("Periodo de: ") + ui::maskText(edtIni) + QStringLiteral(" até ") + ui::maskText(edtFim);
    excel::Worksheet& analitico = Excel.addSheet(QStringLiteral("Analítico"));
    TFiltroRelatorio::CabecalhoPlanilha(analitico, 19, QStringLiteral("Contas A Receber"), {periodo});
    const QStringList cabecalho{QStringLiteral("Cliente"),      QStringLiteral("Nascimento "),   QStringLiteral("CPF/CNPJ"),
                                QStringLiteral("Cód. Cliente"), QStringLiteral("Endereço"),      QStringLiteral("Nº Endereço"),
                                QStringLiteral("Bairro"),       QStringLiteral("Cidade"),        QStringLiteral("Estado"),
                                QStringLiteral("Complemento"),  QStringLiteral("Tipo"),          QStringLiteral("dt. Compra"),
                                QStringLiteral("Cód. Compra"),  QStringLiteral("Ref."),          QStringLiteral("Vencimento"),
                                QStringLiteral("Qt. Dias Vencido"), QStringLiteral("vl. Original"), QStringLiteral("vl. Multa"),
                                QStringLiteral("vl. total")};
    for (int c = 0; c < cabecalho.size(); ++c) Local->AddCabecalhoExcel(5, c + 1, cabecalho[c], analitico);
    for (int r = 0; r < Relatorio->rowCount(); ++r) {
        const int linha = 6 + r;
        const LinhaExportada l = linhaExportada(*Relatorio, r);
        for (int c = 0; c < l.textos.size(); ++c) Local->AddConteudoExcel(linha, c + 1, l.textos[c], false, analitico);
        Local->AddConteudoExcel(linha, 17, l.fatura.toDouble(), true, analitico);
        Local->AddConteudoExcel(linha, 18, l.multa.toDouble(), true, analitico);
        Local->AddConteudoExcel(linha, 19, (l.fatura + l.multa).toDouble(), true, analitico);
    }
    analitico.autoFitColumns();

    excel::Worksheet& resumo = Excel.addSheet(QStringLiteral("Resumo - Loja"));
    TFiltroRelatorio::CabecalhoPlanilha(resumo, 5, QStringLiteral("Contas A Receber - Resumo Por Loja"), {periodo});
    const QStringList cabecalhoResumo{QStringLiteral("Loja"), QStringLiteral("Qtd "), QStringLiteral("Valor"), QStringLiteral("Multa"),
                                      QStringLiteral("Total")};
    for (int c = 0; c < cabecalhoResumo.size(); ++c) Local->AddCabecalhoExcel(5, c + 1, cabecalhoResumo[c], resumo);
    const int n = ResumoLoja->rowCount();
    for (int r = 0; r < n; ++r) {
        const int linha = 6 + r;
        Local->AddConteudoExcel(linha, 1, texto(Valor(*ResumoLoja, r, QStringLiteral("nmLoja"))), false, resumo);
        Local->AddConteudoExcel(linha, 2, Valor(*ResumoLoja, r, QStringLiteral("Qtd")).toInt(), false, resumo);
        int c = 3;
        for (const char* campo : {"vlFatura", "vlMulta", "vlTotal"})
            Local->AddConteudoExcel(linha, c++, moeda(Valor(*ResumoLoja, r, QLatin1String(campo))).toDouble(), true, resumo);
    }
    const int ultima = 5 + n;
    const int total = ultima + 1;
    Local->AddRodapeExcel(total, 1, QStringLiteral("TOTAIS"), false, false, resumo);
    Local->AddRodapeExcel(total, 2, QStringLiteral("=SUM(B6:B%1)").arg(ultima), false, true, resumo);
    int c = 3;
    for (const char* coluna : {"C", "D", "E"})
        Local->AddRodapeExcel(total, c++, QStringLiteral("=SUM(%1%2:%1%3)").arg(QLatin1String(coluna)).arg(6).arg(ultima), true, true,
                              resumo);
    resumo.autoFitColumns();
}
