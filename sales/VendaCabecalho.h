#pragma once
// What the tabs of the sale form know of the sale it shows, and the little
// they do to the sale as a whole. The form implements it; a tab never
// reaches into the form or into another tab: it reads the sale here and says
// what it changed through the signals, which the form and the other tabs
// follow.
#include "platform/db/Currency.h"

#include <QDate>
#include <QObject>
#include <QString>

class TfrmSimples;

class TVendaCabecalho : public QObject {
    Q_OBJECT
public:
    // The list row of the sale shown, as the tabs' actions check it.
    struct Venda {
        int idVenda = 0; // 0: the list shows no sale
        QString cdVenda;
        int idLoja = 0;
        int idUsuario = 0; // who registered it: its invoices are issued in that name
        int idPessoa = 0;
        bool flPessoaFisica = true;
        int idLogradouro = 0; // the customer's street; 0 when none
        QString cdCEP;
        QString cdCPFCNPJ;
        int idNFe = 0;         // the sale's NF-e; 0 when none
        bool flENotas = false; // the shop issues its coupons through eNotas
        QString nmStatusAdimplencia;
    };

    explicit TVendaCabecalho(TfrmSimples& form);

    // The form the tabs belong to: their handlers run through it and their
    // dialogs open over it.
    TfrmSimples& Form() const { return m_form; }

    virtual Venda Atual() const = 0;
    int idVenda() const { return Atual().idVenda; }
    // A saved sale is shown and not being edited: the tabs' actions are offered.
    virtual bool Navegando() const = 0;
    // The list shows a sale; else "Nenhum registro selecionado!" and false.
    bool ExigeVenda() const;
    // Opened to attend a correction request: the changes an issued document
    // otherwise forbids are allowed.
    virtual bool Correcao() const = 0;
    virtual QDate DataVenda() const = 0;
    // The customer's e-mail as the customer tabs show it.
    virtual QString EmailCliente() const = 0;

    // The totals of the product lines, kept by the products tab.
    Currency Valor() const { return m_valor; }
    Currency Desconto() const { return m_desconto; }
    Currency Total() const { return m_valor - m_desconto; }
    int Linhas() const { return m_linhas; }
    void setTotais(Currency valor, Currency desconto, int linhas);

    // One event of the sale shown, by the logged-in user, dated by the
    // server, in the caller's transaction when there is one; a failure throws.
    void GravaEvento(const QString& texto, int idTipoEvento) const;
    // The same for an action already done: false (the user was told) when
    // the event could not be written.
    bool InsereEvento(const QString& texto, int idTipoEvento) const;

    // "Gerar Faturas": the sale's instalments, issued in the name of the
    // sale's user and shop; the tabs then show them.
    void GeraFaturas();

    // A tab changed the sale's lines or invoices behind the others' backs.
    void AvisaProdutos() { emit ProdutosMudaram(); }
    void AvisaFaturas() { emit FaturasMudaram(); }

signals:
    void TotaisMudaram();
    void ProdutosMudaram();
    void FaturasMudaram();

private:
    TfrmSimples& m_form;
    Currency m_valor, m_desconto;
    int m_linhas = 0;
};

// Look-ups on a sale as stored now, for the form and its tabs.
namespace vendas {
// The code of the sale's newest coupon; empty when it has none.
QString UltimoCupom(int idVenda);
// The key of the sale's issued coupon; 0 when it has none.
int CupomEmitido(int idVenda);
// The sale's shop as stored (the user's current shop is not the sale's).
int LojaGravada(int idVenda);
bool TemFaturas(int idVenda);
} // namespace vendas
