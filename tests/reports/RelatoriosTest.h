#pragma once
// One small chain for the sale listings: two regions; three stores (CENTRO
// and NORTE assigned to the user, VALE not); a unit in each of the first two;
// customers with and without an address; sales of every status in July 2025
// (one in June), a duplicata, instalments, lens orders and prescribers. The
// server's today is 15/07/2025 09:00.
#include "IveloTest.h"
#include "core/FiltroRelatorio.h"
#include "platform/report/DataSource.h"

#include <QListWidget>
#include <ostream>
#include <QStringList>

// Readable texts in assertion messages.
inline void PrintTo(const QString& texto, std::ostream* os) {
    *os << '"' << texto.toStdString() << '"';
}

class RelatoriosTest : public IveloTest {
public:
    // Rows of a dataset as "a|b|c" texts (money with two decimals, dates dd/MM/yyyy).
    static QStringList linhas(const report::DataSource& ds, const QStringList& colunas);

protected:
    void SetUp() override;

    int regiao(const QString& nome);
    int loja(int codigo, const QString& nome, int idRegiao, bool doUsuario);
    int unidade(int codigo, const QString& nome, int idLoja);
    int usuario(const QString& nome, QVariant idFuncao = {});
    int pessoa(const QString& nome, const QDate& nascimento, QVariant masculino,
               QVariant idLogradouro, const QString& email = {}, const QString& celular = {},
               const QString& fixo = {});
    int produto(const QString& codigo, const QString& descricao, int idGrupo, int idStatus = 1);
    // A sale with one line of `idProduto` (qt x valor, discount) and its payments.
    int venda(int codigo, int idLoja, QVariant idUnidade, int idPessoa, int status,
              const QDate& dia, int idProduto, int qt, double valor, double desconto,
              const QList<int>& formas, QVariant idVendedor = {}, QVariant idConsultor = {});
    int linhaDaVenda(int idVenda);
    int fatura(QVariant idVenda, QVariant idDuplicata, double valor, const QDate& vencimento,
               bool paga, bool excluida = false);

    static void marca(TListaFiltro* lista, const QString& texto);

    int norte = 0, sul = 0;
    int centro = 0, lojaNorte = 0, vale = 0;
    int unidadeUm = 0, unidadeDois = 0;
    int cidadeA = 0, cidadeB = 0, ruaA = 0, ruaB = 0;
    int ana = 0, bruno = 0, carla = 0, diego = 0;
    int vendedorLoja = 0, vendedorCasa = 0;
    int armacao = 0, lente = 0;
    int dinheiro = 0, cartao = 0;
    int s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0;
    int duplicata = 0;

private:
    int m_pessoas = 0;
};
