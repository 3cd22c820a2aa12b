/*
 * Asks for a job function, optionally one of its employees, and a period, then hands the computed
 * award rows to the report. FormShow fills the function combo, and cbbFuncaoChange refills the
 * employee combo from it. Prepara checks the filters, keeps them in Selecao, computes Linhas and
 * splits them into the datasets the layout prints. EscolhePaginas reads Selecao, so it needs
 * Prepara to have run first.
 */
#include "ufrmImpPremiacao.h"
#include "reports/ModelosRelatorios.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Pages of the layout: the first two print one employee, the third a function.
constexpr int PremiacaoPaginaFuncionario = 0;
constexpr int PremiacaoPaginaCanceladas = 1;
constexpr int PremiacaoPaginaFuncao = 2;

// The columns the exports write; the cancelled sales head their own section.
report::Columns premiacaoColunas(bool canceladas) {
    using report::ColumnKind;
    // Both sales sections share this layout and differ in the first heading alone, so a column
    // added here shows up in both.
    return {{u"cdVenda"_s, canceladas ? u"Venda Cancelada"_s : u"Venda"_s, ColumnKind::Integer},
            {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
            {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
            {u"NomeEUsuario"_s, u"Vendedor"_s, ColumnKind::Text},
            {u"dsFormaPagamento"_s, u"Forma de Pagamento"_s, ColumnKind::Text},
            {u"Qtd"_s, u"Qtd"_s, ColumnKind::Integer},
            {u"VlPago"_s, u"Vl. Pago"_s, ColumnKind::Money},
            {u"VlPagoComissao"_s, u"Base"_s, ColumnKind::Money},
            {u"vlTaxa"_s, u"Taxa(%)"_s, ColumnKind::Number},
            {u"vlRetido"_s, u"Retido"_s, ColumnKind::Money},
            {u"prComissao"_s, u"Premiação(%)"_s, ColumnKind::Number},
            {u"Valor"_s, u"Premiação"_s, ColumnKind::Money},
            {u"vlComissao"_s, u"Premiação Produto"_s, ColumnKind::Money}};
}
} // namespace

TfrmImpPremiacao::TfrmImpPremiacao(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpPremiacao"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Premiação Por Função"_s);
    cbbFuncao = NovoCombo(this, "cbbFuncao", u"Função"_s);
    cbbFuncionario = NovoCombo(this, "cbbFuncionario", u"Funcionário"_s);
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = u"edtInicio"_s;
    definicao.NomeFim = u"edtFinal"_s;
    // No start label here, because the form row that holds the period already reads "Período De".
    definicao.RotuloInicio.clear();
    definicao.RotuloFim = u"a"_s;
    definicao.Padrao = TPadraoPeriodo::MesPremiacao;
    definicao.MensagemInicio = u"Verifique a Data Inicial Informada!"_s;
    definicao.MensagemFim = u"Verifique a Data Final Informada!"_s;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, definicao);
    // The period control created the two edits; these pointers let Prepara read their text for the
    // caption.
    edtInicio = datas->edtInicio;
    edtFinal = datas->edtFim;
    BitBtn1 = CriaVisualizar(u"BitBtn1"_s);
    BitBtn1->setAutoDefault(false);
    ArquivoRelatorio = u"Premiacao.fr3"_s;
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(u"qryDados"_s);

    auto* campos = new QFormLayout;
    campos->addRow(u"Função"_s, cbbFuncao);
    campos->addRow(u"Funcionário"_s, cbbFuncionario);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(datas);
    periodo->addStretch();
    campos->addRow(u"Período De"_s, periodo);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addStretch();
    l->addWidget(BitBtn1, 0, Qt::AlignRight);
    Liga(cbbFuncao, &QComboBox::currentIndexChanged, &TfrmImpPremiacao::cbbFuncaoChange);
    resize(480, 200);
}

// The functions that have an award table, and the award month.
void TfrmImpPremiacao::FormShow() {
    TfrmRelatorio::FormShow();
    db::Query q(DM->ADOConnection1);
    // EXISTS lists a function once however many award rows it has; a join to finComissao would
    // repeat it for each row.
    MontaComboSQL(&q,
                  u"SELECT F.idFuncao, F.nmFuncao FROM tbgFuncao F WHERE EXISTS (SELECT 1 FROM "
                  u"finComissao C "
                  "WHERE C.idFuncao = F.idFuncao) ORDER BY F.nmFuncao"_s,
                  u"--ESCOLHA UMA FUNÇÃO"_s, u"idFuncao"_s, u"nmFuncao"_s, cbbFuncao);
    // Called directly so that the employee list is filled even if loading the functions changed no
    // index and raised no signal.
    cbbFuncaoChange();
}

void TfrmImpPremiacao::cbbFuncaoChange() {
    MontaComboSQL(
            qryDados,
            u"SELECT U.idUsuario, U.NomeEUsuario, F.flComissaoLoja FROM vwUsuario U "
            "JOIN tbgFuncao F ON F.idFuncao = U.idFuncao WHERE U.idFuncao = :f ORDER BY U.nmLogin"_s,
            u"--ESCOLHA UM FUNCIONÁRIO"_s, u"idUsuario"_s, u"NomeEUsuario"_s, cbbFuncionario, 0,
            Binds{{u"f"_s, TGeral::ChaveComboBox(cbbFuncao)}});
}

// A missing function or period returns before Selecao is touched, so the previous run's Selecao
// and Linhas stay in place. Past those checks both are replaced, even when no row is found.
bool TfrmImpPremiacao::Prepara() {
    const int funcao = TGeral::ChaveComboBox(cbbFuncao);
    // Key 0 is taken as no choice. A function is required, while the same 0 for the employee is
    // accepted and means the whole function.
    if (funcao == 0) {
        RecusaCampo(u"Escolha uma Função!"_s, cbbFuncao, true);
        return false;
    }
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Selecao = premiacao::Filtro{};
    Selecao.idFuncao = funcao;
    Selecao.idFuncionario = TGeral::ChaveComboBox(cbbFuncionario);
    // The mode is the function's own, whether an employee is chosen or not
    // and whether the function has holders or not.
    Selecao.porLoja = Local->Volte(u"SELECT flComissaoLoja FROM tbgFuncao WHERE idFuncao = :f"_s,
                                   u"flComissaoLoja"_s, Binds{{u"f"_s, funcao}}, 0)
                              .toInt() == 1;
    Selecao.inicio = periodo->Inicio;
    Selecao.fim = periodo->Fim;
    Linhas = premiacao::Calcula(*DM->ADOConnection1, Selecao);
    if (Linhas.isEmpty()) {
        Local->MSG_OK(u"Nenhum Registro Encontrado Pros Filtros Usados"_s);
        return false;
    }
    const bool porFuncionario = Selecao.idFuncionario > 0;
    frxReport.setDataset(u"Premiacao"_s, premiacao::Tabela(Linhas, porFuncionario));
    // Status 1 goes to the active sales and status 0 to the cancelled ones, both cut from the same
    // Linhas that feed "Premiacao".
    frxReport.setDataset(u"VendasAtivas"_s, premiacao::TabelaStatus(Linhas, porFuncionario, 1));
    frxReport.setDataset(u"VendasCanceladas"_s, premiacao::TabelaStatus(Linhas, porFuncionario, 0));
    frxReport.setColumns(u"VendasAtivas"_s, premiacaoColunas(false));
    frxReport.setColumns(u"VendasCanceladas"_s, premiacaoColunas(true));
    // The captions copy what the controls show at this moment, not the values kept in Selecao.
    Variaveis = {
            {u"Competencia"_s, u"Período: "_s + edtInicio->text() + u"  a  "_s + edtFinal->text()},
            {u"Funcao"_s, u"Função: "_s + cbbFuncao->currentText()},
            {u"Funcionario"_s, u"Funcionário: "_s + cbbFuncionario->currentText()}};
    return true;
}

// Decides by the employee kept in Selecao, not by the combo, so the pages match the rows already
// computed. With idFuncionario 7, pages 0 and 1 show and page 2 is hidden; with 0 it is the
// reverse.
void TfrmImpPremiacao::EscolhePaginas() {
    const bool porFuncionario = Selecao.idFuncionario > 0;
    frxReport.setPageVisible(PremiacaoPaginaFuncionario, porFuncionario);
    frxReport.setPageVisible(PremiacaoPaginaCanceladas, porFuncionario);
    frxReport.setPageVisible(PremiacaoPaginaFuncao, !porFuncionario);
}
