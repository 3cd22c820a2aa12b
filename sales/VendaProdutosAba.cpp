// The "Produtos" tab of the sale: lines entered by code or through the
// product lookup, with the shop's stock, the table price and the user's
// discount limit enforced here and again by the procedures that write them.
// The totals are kept as numbers from the lines, never read back from text.
#include "LinhaVenda.h"
#include "ufrmAlteraValorProdutoVenda.h"
#include "ufrmLocalizaProduto.h"
#include "ufrmVendaProdutos.h"
#include "core/CamposCadastro.h"
#include "core/CodigoBarras.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/db/Connection.h"
#include "platform/db/Exception.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/PercentualValor.h"
#include "platform/ui/TButtonedEdit.h"

#include <algorithm>
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace linhavenda;

namespace {

QLineEdit* somenteLeitura(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

template <typename T>
T* numero(QWidget* pai, const char* nome) {
    auto* e = new T(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

void cor(QWidget* w, bool vermelho) {
    w->setStyleSheet(vermelho ? QStringLiteral("color: red;") : QString());
}

Currency dinheiro(const TFloatEdt* e) { return Currency::fromDouble(e->Valor()).roundedToCents(); }

} // namespace

void TfrmVendaProdutos::montaProdutos() {
    auto* lay = new QVBoxLayout(tbsProduto);
    auto* barra = new QToolBar(tbsProduto);
    barra->setObjectName(QStringLiteral("tlbProdutos"));
    auto botao = [barra](const char* nome, const QString& texto) { return NovoBotaoBarra(barra, nome, texto); };
    tbtConfirma = botao("tbtConfirma", QStringLiteral(" &Confirma"));
    tbtLimpar = botao("tbtLimpar", QStringLiteral(" &Limpar Dados"));
    tbtExcluirProduto = botao("tbtExcluirProduto", QStringLiteral(" &Excluir"));
    tbtRemoverTodos = botao("tbtRemoverTodos", QStringLiteral(" &Remover Todos"));
    tbtAlterarValores = botao("tbtAlterarValores", QStringLiteral("Alterar Valores"));
    tbtAlterarProduto = botao("tbtAlterarProduto", QStringLiteral("Alterar Produto"));
    lay->addWidget(barra);

    auto* campos = new QGridLayout;
    bedtcdProduto = new TButtonedEdit(tbsProduto);
    bedtcdProduto->setNome(QStringLiteral("bedtcdProduto"));
    bedtcdProduto->setReadOnly(false);
    bedtcdProduto->setProperty("EnterAsTab", false);
    SomenteDigitos(bedtcdProduto);
    edtDescricao = somenteLeitura(tbsProduto, "edtDescricao");
    edtReferencia = somenteLeitura(tbsProduto, "edtReferencia");
    edtMarca = somenteLeitura(tbsProduto, "edtMarca");
    edtModelo = somenteLeitura(tbsProduto, "edtModelo");
    fedtValor = numero<TFloatEdt>(tbsProduto, "fedtValor");
    iedtQtd = numero<TIntegerEdt>(tbsProduto, "iedtQtd");
    int coluna = 0;
    auto campo = [&](const QString& rotulo, QWidget* w, int largura = 1) {
        campos->addWidget(new QLabel(rotulo, tbsProduto), 0, coluna);
        campos->addWidget(w, 1, coluna, 1, largura);
        coluna += largura;
    };
    campo(QStringLiteral("Código de Barras"), bedtcdProduto);
    campo(QStringLiteral("Descrição"), edtDescricao, 3);
    campo(QStringLiteral("Referência"), edtReferencia);
    campo(QStringLiteral("Marca"), edtMarca);
    campo(QStringLiteral("Modelo"), edtModelo);
    campo(QStringLiteral("Valor(Un.)"), fedtValor);
    campo(QStringLiteral("Quantidade"), iedtQtd);
    lay->addLayout(campos);

    auto* linha = new QHBoxLayout;
    auto* grpDesconto = new QGroupBox(QStringLiteral("Desconto"), tbsProduto);
    grpDesconto->setObjectName(QStringLiteral("grpDesconto"));
    auto* d = new QHBoxLayout(grpDesconto);
    fedtDesconto = numero<TFloatEdt>(grpDesconto, "fedtDesconto");
    fedtPorcentagem = numero<TFloatEdt>(grpDesconto, "fedtPorcentagem");
    d->addWidget(new QLabel(QStringLiteral("Desconto"), grpDesconto));
    d->addWidget(fedtDesconto);
    d->addWidget(new QLabel(QStringLiteral("Porcentagem"), grpDesconto));
    d->addWidget(fedtPorcentagem);
    d->addWidget(new QLabel(QStringLiteral("%"), grpDesconto));
    linha->addWidget(grpDesconto);
    auto* nota = new QLabel(QStringLiteral("Forma de Pagamento FINANCEIRA\nO Desconto Aplicado não pode Passar do valor de Tabela"), tbsProduto);
    linha->addWidget(nota, 1);
    fedtProdutos = numero<TFloatEdt>(tbsProduto, "fedtProdutos");
    fedtTotalDesc = numero<TFloatEdt>(tbsProduto, "fedtTotalDesc");
    fedtTotalAPagar = numero<TFloatEdt>(tbsProduto, "fedtTotalAPagar");
    for (auto [rotulo, e] : {std::pair{"PRODUTOS", fedtProdutos}, {"DESCONTO", fedtTotalDesc}, {"TOTAL", fedtTotalAPagar}}) {
        auto* v = new QVBoxLayout;
        v->addWidget(new QLabel(QLatin1String(rotulo), tbsProduto));
        e->setEnabled(false);
        v->addWidget(e);
        linha->addLayout(v);
    }
    lay->addLayout(linha);

    lsvProdutos = new QTreeWidget(tbsProduto);
    lsvProdutos->setObjectName(QStringLiteral("lsvProdutos"));
    lsvProdutos->setRootIsDecorated(false);
    lsvProdutos->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Produto"),
                                  QStringLiteral("Quantidade"), QStringLiteral("Valor (Un.)"), QStringLiteral("Desconto (Tot.)")});
    // The product's description takes what the other columns leave.
    lsvProdutos->header()->setStretchLastSection(false);
    lsvProdutos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lsvProdutos->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    lay->addWidget(lsvProdutos, 1);

    connect(bedtcdProduto, &QLineEdit::returnPressed, this, [this] { Evento([this] { bedtcdProdutoEnter(); }); });
    connect(bedtcdProduto, &TButtonedEdit::RightButtonClick, this, [this] { Evento([this] { bedtcdProdutoRightButtonClick(); }); });
    connect(tbtConfirma, &QToolButton::clicked, this, [this] { Evento([this] { tbtConfirmaClick(); }); });
    connect(tbtLimpar, &QToolButton::clicked, this, [this] { Evento([this] { LimpaCampos(); }); });
    connect(tbtExcluirProduto, &QToolButton::clicked, this, [this] { Evento([this] { tbtExcluirProdutoClick(); }); });
    connect(tbtRemoverTodos, &QToolButton::clicked, this, [this] { Evento([this] { tbtRemoverTodosClick(); }); });
    connect(tbtAlterarProduto, &QToolButton::clicked, this, [this] { Evento([this] { tbtAlterarProdutoClick(); }); });
    connect(tbtAlterarValores, &QToolButton::clicked, this, [this] { Evento([this] { tbtAlterarValoresClick(); }); });
    connect(lsvProdutos, &QTreeWidget::itemSelectionChanged, this, [this] { VerificaBotoesProdutos(); });
    // The percentage follows the discount; a percentage typed sets the discount
    // however it is confirmed (made before the Enter handlers below).
    parDesconto = new TPercentualValor(
        fedtDesconto, fedtPorcentagem, [this] { return dinheiro(fedtValor) * static_cast<int64_t>(iedtQtd->Valor()); }, this);
    connect(fedtDesconto, &TFloatEdt::OnChange, this, [this] {
        const Currency bruto = dinheiro(fedtValor) * static_cast<int64_t>(iedtQtd->Valor());
        if (dinheiro(fedtDesconto) > bruto && bruto > Currency()) {
            fedtDesconto->setValor(0);
            fedtPorcentagem->setValor(0);
            Local->MSG_OK(QStringLiteral("O valor do desconto não pode ser superior ao do produto!"));
        }
    });
    for (QLineEdit* e : {static_cast<QLineEdit*>(fedtDesconto), static_cast<QLineEdit*>(fedtPorcentagem)}) {
        e->setProperty("EnterAsTab", false);
        connect(e, &QLineEdit::returnPressed, this, [this] { Evento([this] { tbtConfirmaClick(); }); });
    }
    // Against the product picked in the lookup: more units than it has, less than its table price.
    auto cores = [this] {
        const bool lookup = P.has_value() && !P->flEstoqueIlimitado && !P->flSemContagem;
        cor(iedtQtd, lookup && iedtQtd->Valor() != 0 && iedtQtd->Valor() > P->qtAtual);
        cor(fedtValor, P.has_value() && fedtValor->Valor() != 0 && fedtValor->Valor() < P->vlTabela);
    };
    connect(iedtQtd, &TIntegerEdt::OnChange, this, cores);
    connect(fedtValor, &TFloatEdt::OnChange, this, cores);
    connect(pgcDados, &QTabWidget::currentChanged, this, [this] {
        if (pgcDados->currentWidget() != tbsProduto) return;
        prJustificaDesconto = Local->Volte(QStringLiteral("SELECT vlReal FROM tbgParametro WHERE idParametro = 52"),
                                           QStringLiteral("vlReal"), {}, 0)
                                  .toDouble();
        VerificaBotoesProdutos();
    });
    VerificaBotoesProdutos();
}

int TfrmVendaProdutos::lojaDaVenda() {
    return Local->Volte(QStringLiteral("SELECT idLoja FROM tbgVenda WHERE idVenda = :v"), QStringLiteral("idLoja"),
                        Binds{{QStringLiteral("v"), ChaveID}}, 0)
        .toInt();
}

void TfrmVendaProdutos::VerificaBotoesProdutos() {
    const bool venda = ChaveID > 0 && Op == TOperacao::b && TemRegistros();
    const bool selecionado = venda && lsvProdutos->currentItem() != nullptr && !lsvProdutos->selectedItems().isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(bedtcdProduto), static_cast<QWidget*>(fedtValor), static_cast<QWidget*>(iedtQtd),
                       static_cast<QWidget*>(fedtDesconto), static_cast<QWidget*>(fedtPorcentagem), static_cast<QWidget*>(tbtLimpar)})
        w->setEnabled(venda);
    tbtConfirma->setEnabled(venda && P.has_value());
    tbtExcluirProduto->setEnabled(selecionado);
    tbtRemoverTodos->setEnabled(venda && lsvProdutos->topLevelItemCount() > 0);
    tbtAlterarValores->setEnabled(selecionado && Local->PossuiOperacao(OpAlterarValores));
    tbtAlterarProduto->setEnabled(selecionado && Local->PossuiOperacao(OpAlterarProduto));
}

void TfrmVendaProdutos::MontaProdutos() {
    lsvProdutos->clear();
    ProdutosVenda.clear();
    LimpaCampos();
    qryAux->Close();
    qryAux->Parameters.Clear();
    qryAux->SQL.setText(QStringLiteral(
        "SELECT VP.idVendaProduto, VP.idProdutoLoja, P.idProduto, P.dsProduto, P.cdProduto, P.cdReferencia, VP.qtProduto, "
        "VP.vlVenda, VP.vlDesconto, MA.nmMarca, MO.nmModelo, P.idGrupo, P.vlVenda AS vlTabela, "
        "COALESCE(G.flValorTabela, 0) AS flValorTabela "
        "FROM tbgVendaProduto VP JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
        "JOIN tbgProduto P ON P.idProduto = PL.idProduto LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca "
        "LEFT JOIN tbgModelo MO ON MO.idModelo = P.idModelo LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo "
        "WHERE VP.idVenda = :v ORDER BY VP.idVendaProduto"));
    qryAux->ParamByName(QStringLiteral("v")).Value = ChaveID;
    Local->AbreConexao(*qryAux);
    for (qryAux->First(); !qryAux->Eof(); qryAux->Next()) {
        auto campo = [this](const char* nome) { return qryAux->FieldByName(QLatin1String(nome)); };
        LinhaProduto l;
        l.produto.idProdutoLoja = campo("idProdutoLoja").AsInteger();
        l.produto.idProduto = campo("idProduto").AsInteger();
        l.produto.dsProduto = campo("dsProduto").AsString().trimmed();
        l.produto.cdProduto = campo("cdProduto").AsString().trimmed();
        l.produto.cdReferencia = campo("cdReferencia").AsString().trimmed();
        l.produto.nmMarca = campo("nmMarca").AsString().trimmed();
        l.produto.nmModelo = campo("nmModelo").AsString().trimmed();
        l.produto.idGrupo = campo("idGrupo").AsInteger();
        l.produto.vlTabela = campo("vlTabela").AsFloat();
        l.produto.flValorTabela = campo("flValorTabela").AsBoolean();
        l.qtVenda = campo("qtProduto").AsInteger();
        l.produto.qtVenda = l.qtVenda;
        l.vlVenda = campo("vlVenda").AsCurrency();
        l.vlDesconto = campo("vlDesconto").AsCurrency();
        const int id = campo("idVendaProduto").AsInteger();
        ProdutosVenda.insert(id, l);
        auto* item = new QTreeWidgetItem(lsvProdutos, {l.produto.cdProduto, l.produto.cdReferencia, l.produto.dsProduto,
                                                       QString::number(l.qtVenda), Numero(l.vlVenda.toDouble()),
                                                       Numero(l.vlDesconto.toDouble())});
        item->setData(0, Qt::UserRole, id);
    }
    qryAux->Close();
    AlteraDetalhamento();
    VerificaBotoesProdutos();
}

void TfrmVendaProdutos::AlteraDetalhamento() {
    Valor = Currency();
    Desconto = Currency();
    for (const LinhaProduto& l : std::as_const(ProdutosVenda)) {
        Valor += l.vlVenda * static_cast<int64_t>(l.qtVenda);
        Desconto += l.vlDesconto;
    }
    const Currency total = Valor - Desconto;
    lblTotal->setText(QStringLiteral("TOTAL . : ") + Moeda(total.toDouble()));
    fedtProdutos->setValor(Valor.toDouble());
    fedtTotalDesc->setValor(Desconto.toDouble());
    fedtTotalAPagar->setValor(total.toDouble());
}

void TfrmVendaProdutos::LimpaCampos() {
    P.reset();
    for (QLineEdit* e : {static_cast<QLineEdit*>(bedtcdProduto), edtDescricao, edtReferencia, edtMarca, edtModelo}) e->clear();
    for (TFloatEdt* e : {fedtValor, fedtDesconto, fedtPorcentagem}) e->setValor(0);
    iedtQtd->setValor(0);
    cor(iedtQtd, false);
    cor(fedtValor, false);
    VerificaBotoesProdutos();
}

// The sale's own shop: the user's current shop is not touched.
std::optional<TProduto> TfrmVendaProdutos::BuscaCodigoBarras(const QString& codigo) {
    qryAux->Close();
    qryAux->Parameters.Clear();
    qryAux->SQL.setText(QStringLiteral("SELECT idProdutoLoja, idProduto, dsProduto, qtAtual, cdProduto, cdReferencia, nmMarca, "
                                       "nmModelo, nmFabricante, vlVenda, flSemContagem, flValorTabela, idGrupo FROM vwProduto "
                                       "WHERE idStatus = 1 AND cdProduto = :codigo AND idLoja = :loja ORDER BY idProdutoLoja") +
                        db::Dialect::limit(1));
    qryAux->ParamByName(QStringLiteral("codigo")).Value = NormalizaCodigoBarras(codigo);
    qryAux->ParamByName(QStringLiteral("loja")).Value = lojaDaVenda();
    Local->AbreConexao(*qryAux);
    if (qryAux->IsEmpty()) {
        qryAux->Close();
        Local->MSG_OK(QStringLiteral("Nenhum produto com esse código foi encontrado!"));
        return std::nullopt;
    }
    auto campo = [this](const char* nome) { return qryAux->FieldByName(QLatin1String(nome)); };
    TProduto p;
    p.idProdutoLoja = campo("idProdutoLoja").AsInteger();
    p.idProduto = campo("idProduto").AsInteger();
    p.dsProduto = campo("dsProduto").AsString().trimmed();
    p.qtAtual = campo("qtAtual").AsInteger();
    p.cdProduto = campo("cdProduto").AsString().trimmed();
    p.cdReferencia = campo("cdReferencia").AsString().trimmed();
    p.nmMarca = campo("nmMarca").AsString().trimmed();
    p.nmModelo = campo("nmModelo").AsString().trimmed();
    p.nmFabricante = campo("nmFabricante").AsString().trimmed();
    p.vlTabela = campo("vlVenda").AsFloat();
    p.flSemContagem = campo("flSemContagem").AsBoolean();
    p.flValorTabela = campo("flValorTabela").AsBoolean();
    p.idGrupo = campo("idGrupo").AsInteger();
    qryAux->Close();
    return p;
}

std::optional<TProduto> TfrmVendaProdutos::AdicionaProduto(int idProdutoLoja, const TProduto& produto) {
    for (const LinhaProduto& l : std::as_const(ProdutosVenda))
        if (l.produto.idProdutoLoja == idProdutoLoja) {
            Local->MSG_OK(QStringLiteral("Produto já adicionado!"));
            return std::nullopt;
        }
    TProduto copia = produto;
    copia.aliqICMS = 0;
    copia.vlBruto = 0;
    bedtcdProduto->setText(copia.cdProduto);
    edtDescricao->setText(copia.dsProduto);
    edtReferencia->setText(copia.cdReferencia);
    edtMarca->setText(copia.nmMarca);
    edtModelo->setText(copia.nmModelo);
    fedtValor->setValor(copia.vlTabela);
    fedtDesconto->setValor(0);
    fedtPorcentagem->setValor(0);
    iedtQtd->setValor(1);
    return copia;
}

void TfrmVendaProdutos::bedtcdProdutoEnter() {
    const QString codigo = bedtcdProduto->text();
    P.reset();
    if (const std::optional<TProduto> p = BuscaCodigoBarras(codigo)) {
        P = AdicionaProduto(p->idProdutoLoja, *p);
    } else {
        for (QLineEdit* e : {edtDescricao, edtReferencia, edtMarca, edtModelo}) e->clear();
        fedtValor->setValor(0);
        fedtDesconto->setValor(0);
        fedtPorcentagem->setValor(0);
    }
    VerificaBotoesProdutos();
}

void TfrmVendaProdutos::bedtcdProdutoRightButtonClick() {
    TfrmLocalizaProduto f(this);
    f.idLoja = lojaDaVenda();
    if (Local->ShowModal(f) == mrOk) P = AdicionaProduto(f.idProdutoLoja, f.Produto);
    VerificaBotoesProdutos();
}

bool TfrmVendaProdutos::VerificaLimiteDesconto(Currency desconto, Currency bruto) {
    // Quantity 1 at the gross value: only the discount rules can refuse.
    const double limite = LimiteDescontoAtual();
    RecusaLinha r = database::venda::VerificaLinha(1, bruto, desconto, Currency(), false, limite);
    if (r != RecusaLinha::SemDesconto && r != RecusaLinha::LimiteDesconto && r != RecusaLinha::DescontoNegativo) return true;
    Local->MSG_OK(Mensagem(r, Currency(), limite));
    return false;
}

// Refuses a change of the lines once the sale has invoices (with
// `correcaoLibera` a correction lifts it) or its coupon.
int TfrmVendaProdutos::linhaSelecionada(const QString& recusa) {
    QTreeWidgetItem* item = lsvProdutos->currentItem();
    const int id = item ? item->data(0, Qt::UserRole).toInt() : 0;
    if (id != 0 && ProdutosVenda.contains(id)) return id;
    Local->MSG_OK(recusa, true);
    lsvProdutos->setFocus();
    return 0;
}

bool TfrmVendaProdutos::recusaPorDocumentos(bool correcaoLibera, const QString& textoCupom) {
    const bool liberado = correcaoLibera && flCorrecaoSolicitacao;
    if (!liberado && TemFaturas(ChaveID)) {
        Local->MSG_OK(QStringLiteral("Venda Com Faturas Já Geradas!"), true);
        return true;
    }
    if (!liberado && !UltimoCupomVenda(ChaveID).isEmpty()) {
        Local->MSG_OK(textoCupom, true);
        return true;
    }
    return false;
}

void TfrmVendaProdutos::tbtConfirmaClick() {
    parDesconto->Confirma();
    if (!flCorrecaoSolicitacao && TemFaturas(ChaveID) && !UltimoCupomVenda(ChaveID).isEmpty()) {
        Local->MSG_OK(QStringLiteral("Venda Com Faturas Já Geradas!"), true);
        return;
    }
    auto recusa = [](const QString& texto, QWidget* foco, bool erro = false) {
        Local->MSG_OK(texto, erro);
        foco->setFocus();
    };
    if (bedtcdProduto->text().trimmed().isEmpty() || !P) return recusa(QStringLiteral("Informe o produto."), bedtcdProduto);
    if (P->idProdutoLoja <= 0) return recusa(QStringLiteral("Produto Não Identificado"), bedtcdProduto, true);
    const int qt = iedtQtd->Valor();
    if (!P->flSemContagem && !P->flEstoqueIlimitado && P->qtAtual < qt) return recusa(MensagemEstoque(P->qtAtual), iedtQtd);
    const Currency valor = dinheiro(fedtValor), desconto = dinheiro(fedtDesconto);
    const Currency tabela = Currency::fromDouble(P->vlTabela).roundedToCents();
    const double limite = LimiteDescontoAtual();
    const RecusaLinha r = database::venda::VerificaLinha(qt, valor, desconto, tabela, P->flValorTabela, limite);
    if (r != RecusaLinha::Nenhuma) {
        QWidget* foco = r == RecusaLinha::Quantidade ? static_cast<QWidget*>(iedtQtd)
                        : r == RecusaLinha::ValorTabela || r == RecusaLinha::ValorUnitario ? static_cast<QWidget*>(fedtValor)
                                                                                           : static_cast<QWidget*>(fedtDesconto);
        return recusa(Mensagem(r, tabela, limite), foco);
    }
    const Currency bruto = valor * static_cast<int64_t>(qt);
    QString justificativa;
    if (prJustificaDesconto > 0 && desconto.toDouble() / bruto.toDouble() * 100.0 >= prJustificaDesconto - 1e-9) {
        TfrmMensagemJustificativa j(this);
        if (Local->ShowModal(j) == mrOk) justificativa = j.msg.trimmed();
        if (justificativa.isEmpty())
            return recusa(QStringLiteral("A justificativa para o Percentual acima do Limite é Necessário."), fedtDesconto);
    }
    P->qtVenda = qt;
    P->vlVenda = valor.toDouble();
    P->vlDesconto = desconto.toDouble();

    int idVendaProduto = 0;
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgVendaProduto"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = P->idProdutoLoja;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = qt;
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = desconto.toVariant();
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = valor.toVariant();
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Alteracoes")).Value = QStringLiteral("Produto adicionado: ") + P->cdProduto + QStringLiteral(" | ") +
                                                              P->dsProduto + QStringLiteral(" (") + QString::number(qt) +
                                                              QStringLiteral(").");
        sp.ParamByName(QStringLiteral("@dtRegistro")).Value = Local->DataServidor();
        sp.ExecProc();
        if (sp.Recusou()) {
            Local->MSG_OK(QStringLiteral("Erro ao incluir!"), true);
            return;
        }
        idVendaProduto = sp.ParamByName(QStringLiteral("@idVendaProduto")).Value.toInt();
        if (!justificativa.isEmpty())
            GravaEvento(QStringLiteral("Desconto Produto: Justificativa: ") + justificativa, ChaveID, Local->idUsuario, 2);
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    LinhaProduto l{*P, qt, valor, desconto};
    ProdutosVenda.insert(idVendaProduto, l);
    auto* item = new QTreeWidgetItem(lsvProdutos, {P->cdProduto, P->cdReferencia, P->dsProduto, QString::number(qt),
                                                   Numero(valor.toDouble()), Numero(desconto.toDouble())});
    item->setData(0, Qt::UserRole, idVendaProduto);
    LimpaCampos();
    AlteraDetalhamento();
}

void TfrmVendaProdutos::tbtExcluirProdutoClick() {
    if (recusaPorDocumentos(true, QStringLiteral("Venda Com Cupom Fiscal Já Emitido!"))) return;
    const int id = linhaSelecionada(QStringLiteral("Nenhum Registro Selecionado!"));
    if (id == 0) return;
    TfrmMensagemJustificativa j(this);
    j.setWindowTitle(QStringLiteral("Excluir Produto"));
    j.lblTitulo->setText(QStringLiteral("Justificativa:"));
    if (Local->ShowModal(j) != mrOk) return;
    if (j.msg.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível Excluir o Produto!\r\rÉ necessário que Seja Informado uma justificativa."), true);
        return;
    }
    const LinhaProduto& l = ProdutosVenda[id];
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDtbgVendaProduto"));
    sp.ParamByName(QStringLiteral("@idVendaProduto")).Value = id;
    sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = l.produto.idProdutoLoja;
    sp.ParamByName(QStringLiteral("@qtProduto")).Value = l.qtVenda;
    sp.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@Alteracoes")).Value = QStringLiteral("Produto Removido: ") + l.produto.cdProduto + QStringLiteral(" | ") +
                                                          l.produto.dsProduto + QStringLiteral(" (") + QString::number(l.qtVenda) +
                                                          QStringLiteral("). | Motivo: ") + j.msg.trimmed();
    sp.ParamByName(QStringLiteral("@dtRegistro")).Value = Local->DataServidor();
    sp.ParamByName(QStringLiteral("@flExcluirMovimento")).Value = false;
    sp.ExecProc();
    if (sp.Recusou()) {
        Local->MSG_OK(QStringLiteral("Erro ao excluir!"), true);
        return;
    }
    ProdutosVenda.remove(id);
    delete lsvProdutos->currentItem();
    VerificaBotoesProdutos();
    AlteraDetalhamento();
}

void TfrmVendaProdutos::tbtRemoverTodosClick() {
    if (recusaPorDocumentos(false, QStringLiteral("Venda Com Cupom Fiscal Já Emitido!"))) return;
    if (lsvProdutos->topLevelItemCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum produto encontrado!"));
        return;
    }
    TfrmMensagemJustificativa j(this);
    j.setWindowTitle(QStringLiteral("Excluir Produtos"));
    j.lblTitulo->setText(QStringLiteral("Justificativa:"));
    if (Local->ShowModal(j) != mrOk) return;
    if (j.msg.trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não foi possível Remover OS Produtos!\r\rÉ necessário que Seja Informado uma justificativa."), true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja limpar tudo ?")) != mrYes) return;
    RemoveProdutos(j.msg.trimmed(), false);
}

// All lines go in one transaction: a line that cannot be removed keeps them all.
void TfrmVendaProdutos::RemoveProdutos(const QString& motivo, bool desativando) {
    LimpaCampos();
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        ExcluiProdutos(motivo, desativando);
        tx.Commit();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    MontaProdutos();
}

QList<int> TfrmVendaProdutos::LinhasNaOrdemDoEstoque() const {
    QList<int> chaves = ProdutosVenda.keys();
    std::stable_sort(chaves.begin(), chaves.end(), [this](int a, int b) {
        return ProdutosVenda.constFind(a)->produto.idProdutoLoja < ProdutosVenda.constFind(b)->produto.idProdutoLoja;
    });
    return chaves;
}

void TfrmVendaProdutos::ExcluiProdutos(const QString& motivo, bool desativando) {
    for (int chave : LinhasNaOrdemDoEstoque()) {
        const LinhaProduto& l = *ProdutosVenda.constFind(chave);
        if (desativando && l.produto.idGrupo == TfrmLocalizaProduto::GrupoLentes) continue;
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDtbgVendaProduto"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Value = chave;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = l.produto.idProdutoLoja;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = l.qtVenda;
        sp.ParamByName(QStringLiteral("@idVenda")).Value = ChaveID;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Alteracoes")).Value = QStringLiteral("Produto removido: ") + l.produto.cdProduto +
                                                              QStringLiteral(" | ") + l.produto.dsProduto + QStringLiteral(" (") +
                                                              QString::number(l.qtVenda) + QStringLiteral("). | Motivo: ") + motivo;
        sp.ParamByName(QStringLiteral("@dtRegistro")).Value = Local->DataServidor();
        sp.ParamByName(QStringLiteral("@flExcluirMovimento")).Value = desativando;
        sp.ExecProc();
        sp.ExigeAceite(QStringLiteral("Erro ao excluir!"));
    }
}

void TfrmVendaProdutos::tbtAlterarProdutoClick() {
    if (recusaPorDocumentos(true, QStringLiteral("Venda Com Cupom Fiscal Já Emitido!"))) return;
    const int id = linhaSelecionada(QStringLiteral("Selecione O Produto que deseja Alterar!"));
    if (id == 0) return;
    const LinhaProduto antes = ProdutosVenda[id];
    TfrmLocalizaProduto f(this);
    f.idLoja = lojaDaVenda();
    if (Local->ShowModal(f) != mrOk) return;
    const QString qt = QString::number(antes.qtVenda);
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("prAlterarProdutoDaVenda"));
        sp.ParamByName(QStringLiteral("@idVendaProduto")).Value = id;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = f.idProdutoLoja;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = f.idLoja;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Alteracoes")).Value =
            QStringLiteral("Produto Alterado: De ") + antes.produto.cdProduto + QStringLiteral(" | ") + antes.produto.dsProduto +
            QStringLiteral(" (") + qt + QStringLiteral(").  Para ") + f.Produto.cdProduto + QStringLiteral(" | ") + f.Produto.dsProduto +
            QStringLiteral(" (") + qt + QStringLiteral("). ");
        sp.ExecProc();
        // A refusal is told like any failure: the line stays as it was.
        sp.ExigeChave(QStringLiteral("Erro ao alterar o produto, nenhuma alteração foi gravada"));
        tx.Commit();
    } catch (const std::exception&) {
        Local->MSG_OK(QStringLiteral("Erro ao alterar o produto, nenhuma alteração foi gravada"));
        return;
    }
    Local->MSG_OK(QStringLiteral("Produto Alterado\rInformar a Loja Para Alteração dos Valores do Pagamento!"));
    MontaProdutos();
}

void TfrmVendaProdutos::tbtAlterarValoresClick() {
    if (recusaPorDocumentos(true, QStringLiteral("Venda Com Cupom Já Emitido!"))) return;
    const int id = linhaSelecionada(QStringLiteral("Nenhum Registro Selecionado!"));
    if (id == 0) return;
    const LinhaProduto& l = ProdutosVenda[id];
    TfrmAlteraValorProdutoVenda f(this);
    f.idProdutoVenda = id;
    f.Produto = l.produto;
    f.lblProduto->setText(l.produto.cdProduto + QStringLiteral(" | ") + l.produto.dsProduto);
    f.iedtQuantidade->setValor(l.qtVenda);
    f.fedtValor->setValor(l.vlVenda.toDouble());
    f.fedtDesconto->setValor(l.vlDesconto.toDouble());
    if (Local->ShowModal(f) == mrOk) MontaProdutos();
    VerificaBotoesProdutos();
}
