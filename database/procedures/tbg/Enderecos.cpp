// The address registry: states and their interstate ICMS rates, cities,
// districts, streets, the streets found by the postal-code service, and the
// repointing steps of the address merges.
#include "Referencias.h"
#include "database/Procedures.h"

namespace database {

namespace {

using db::ProcContext;

// Names and texts arrive trimmed; blank is no value.
QString texto(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QVariant textoOuNulo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

qint64 chave(const ProcContext& c, const QString& param) {
    const QVariant v = c.in(param);
    return v.isNull() ? 0 : v.toLongLong();
}

bool existe(ProcContext& c, const QString& sql, qint64 id) {
    return !c.scalar(sql, {{QStringLiteral("id"), id}}).isNull();
}

bool existeEstado(ProcContext& c, qint64 id) {
    return id > 0 && existe(c, QStringLiteral("SELECT 1 FROM tbgEstado WHERE idEstado = :id"), id);
}
bool existeCidade(ProcContext& c, qint64 id) {
    return id > 0 && existe(c, QStringLiteral("SELECT 1 FROM tbgCidade WHERE idCidade = :id"), id);
}
bool existeBairro(ProcContext& c, qint64 id) {
    return id > 0 && existe(c, QStringLiteral("SELECT 1 FROM tbgBairro WHERE idBairro = :id"), id);
}
bool existeLogradouro(ProcContext& c, qint64 id) {
    return id > 0 && existe(c, QStringLiteral("SELECT 1 FROM tbgLogradouro WHERE idLogradouro = :id"), id);
}

qint64 insere(ProcContext& c, const QString& sql, std::initializer_list<std::pair<QString, QVariant>> valores) {
    return c.exec(sql, valores).cell(0, 0).toLongLong();
}

// The key of the parent a row belongs to, or 0 when the row does not exist.
qint64 paiDe(ProcContext& c, const QString& sql, qint64 id) {
    const QVariant v = c.scalar(sql, {{QStringLiteral("id"), id}});
    return v.isNull() ? 0 : v.toLongLong();
}

// A new city takes its IBGE municipality code from the official list when its
// name (case and accents ignored) names exactly one municipality of its state.
void preencheCodigoMunicipio(ProcContext& c, qint64 idCidade) {
    const db::ResultSet cidade = c.exec(QStringLiteral("SELECT TRIM(nmCidade), idEstado FROM tbgCidade WHERE idCidade = :id AND cdCidade IS NULL"),
                                        {{QStringLiteral("id"), idCidade}});
    if (cidade.rowCount() != 1) return;
    const db::ResultSet codigos = c.exec(
        QStringLiteral("SELECT cdMunicipio FROM tbgMunicipioIBGE WHERE idEstado = :e AND ") +
            c.dialect().equalsFolded(QStringLiteral("nmMunicipio"), QStringLiteral(":n")),
        {{QStringLiteral("e"), cidade.cell(0, 1)}, {QStringLiteral("n"), cidade.cell(0, 0)}});
    if (codigos.rowCount() != 1) return;
    c.exec(QStringLiteral("UPDATE tbgCidade SET cdCidade = :c WHERE idCidade = :id"),
           {{QStringLiteral("c"), codigos.cell(0, 0)}, {QStringLiteral("id"), idCidade}});
}

// Deletes one row unless something still points to it.
void excluiSemReferencias(ProcContext& c, const QString& tabela, const QString& colunaChave, const QString& param) {
    const qint64 id = chave(c, param);
    if (id <= 0 || possuiReferencias(c.conn, tabela, id)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(tabela, colunaChave),
                            {{QStringLiteral("id"), id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// Moves every reference of one row onto another of the same table.
void corrige(ProcContext& c, const QString& tabela, bool (*existeLinha)(ProcContext&, qint64), const QString& pNovo,
             const QString& pAntigo) {
    const qint64 novo = chave(c, pNovo);
    const qint64 antigo = chave(c, pAntigo);
    if (novo == antigo || !existeLinha(c, novo) || !existeLinha(c, antigo)) {
        c.setRetorno(-1);
        return;
    }
    transfereReferencias(c.conn, tabela, novo, antigo);
    c.setRetorno(novo);
}

const QString idEstado = QStringLiteral("@idEstado");
const QString sgEstado = QStringLiteral("@sgEstado");
const QString nmEstado = QStringLiteral("@nmEstado");
const QString aliqICMS = QStringLiteral("@aliqICMS");
const QString idAliquotaICMS = QStringLiteral("@idAliquotaICMS");
const QString idUFOrigem = QStringLiteral("@idUFOrigem");
const QString idUFDestino = QStringLiteral("@idUFDestino");
const QString idOrigemMercadoria = QStringLiteral("@idOrigemMercadoria");
const QString idCidade = QStringLiteral("@idCidade");
const QString nmCidade = QStringLiteral("@nmCidade");
const QString flHomologado = QStringLiteral("@flHomologado");
const QString idBairro = QStringLiteral("@idBairro");
const QString nmBairro = QStringLiteral("@nmBairro");
const QString idLogradouro = QStringLiteral("@idLogradouro");
const QString nmLogradouro = QStringLiteral("@nmLogradouro");
const QString cdCEP = QStringLiteral("@cdCEP");
const QString dsComplemento = QStringLiteral("@dsComplemento");
const QString cdCidade = QStringLiteral("@cdCidade");

void registraEstados() {
    // Only the state's own ICMS rate changes: states are fixed data.
    db::ProcRegistry::add(QStringLiteral("SPUtbgEstado"), {idEstado, sgEstado, nmEstado, aliqICMS}, [](ProcContext& c) {
        const QVariant aliq = c.in(aliqICMS);
        if (aliq.isNull() || aliq.toDouble() <= 0) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("UPDATE tbgEstado SET aliqICMS = :a WHERE idEstado = :id"),
                                {{QStringLiteral("a"), aliq}, {QStringLiteral("id"), chave(c, idEstado)}}).rowsAffected;
        c.setRetorno(n == 1 ? c.in(idEstado) : QVariant(-1));
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgEstado"), {idEstado}, [](ProcContext& c) {
        excluiSemReferencias(c, QStringLiteral("tbgEstado"), QStringLiteral("idEstado"), idEstado);
    });

    // One rate per origin state, destination state and origin of goods.
    db::ProcRegistry::add(QStringLiteral("SPIfisAliquotaICMS"),
                          {idAliquotaICMS, idUFOrigem, idUFDestino, idOrigemMercadoria, aliqICMS}, [](ProcContext& c) {
        const qint64 origem = chave(c, idUFOrigem), destino = chave(c, idUFDestino), mercadoria = chave(c, idOrigemMercadoria);
        const bool origemMercadoriaExiste =
            mercadoria > 0 && existe(c, QStringLiteral("SELECT 1 FROM fisOrigemMercadoria WHERE idOrigemMercadoria = :id"), mercadoria);
        if (!existeEstado(c, origem) || !existeEstado(c, destino) || !origemMercadoriaExiste) {
            c.setRetorno(-1);
            return;
        }
        const QVariant repetida = c.scalar(QStringLiteral(
            "SELECT 1 FROM fisAliquotaICMS WHERE idUFOrigem = :o AND idUFDestino = :d AND idOrigemMercadoria = :m"),
            {{QStringLiteral("o"), origem}, {QStringLiteral("d"), destino}, {QStringLiteral("m"), mercadoria}});
        if (!repetida.isNull()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = insere(c, QStringLiteral(
            "INSERT INTO fisAliquotaICMS (idUFOrigem, idUFDestino, idOrigemMercadoria, aliqICMS) "
            "VALUES (:o, :d, :m, :a) RETURNING idAliquotaICMS"),
            {{QStringLiteral("o"), origem}, {QStringLiteral("d"), destino}, {QStringLiteral("m"), mercadoria},
             {QStringLiteral("a"), c.in(aliqICMS)}});
        c.out(idAliquotaICMS, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDfisAliquotaICMS"), {idAliquotaICMS}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM fisAliquotaICMS WHERE idAliquotaICMS = :id"),
                                {{QStringLiteral("id"), chave(c, idAliquotaICMS)}}).rowsAffected;
        c.setRetorno(n == 1 ? c.in(idAliquotaICMS) : QVariant(-1));
    });
}

void registraCidades() {
    const QStringList params{idCidade, nmCidade, idEstado, flHomologado};
    db::ProcRegistry::add(QStringLiteral("SPItbgCidade2"), params, [](ProcContext& c) {
        const QString nome = texto(c, nmCidade);
        if (nome.isEmpty() || !existeEstado(c, chave(c, idEstado))) {
            c.setRetorno(-1);
            return;
        }
        const QVariant h = c.in(flHomologado);
        const qint64 id = insere(c, QStringLiteral(
            "INSERT INTO tbgCidade (nmCidade, idEstado, flHomologado) VALUES (:n, :e, :h) RETURNING idCidade"),
            {{QStringLiteral("n"), nome}, {QStringLiteral("e"), chave(c, idEstado)},
             {QStringLiteral("h"), h.isNull() ? 0 : (h.toBool() ? 1 : 0)}});
        preencheCodigoMunicipio(c, id);
        c.out(idCidade, id);
        c.setRetorno(id);
    });

    // A city never moves to another state.
    db::ProcRegistry::add(QStringLiteral("SPUtbgCidade2"), params, [](ProcContext& c) {
        const qint64 id = chave(c, idCidade);
        const QString nome = texto(c, nmCidade);
        const qint64 estadoAtual = paiDe(c, QStringLiteral("SELECT idEstado FROM tbgCidade WHERE idCidade = :id"), id);
        if (nome.isEmpty() || estadoAtual == 0 || estadoAtual != chave(c, idEstado)) {
            c.setRetorno(-1);
            return;
        }
        const QVariant h = c.in(flHomologado);
        c.exec(QStringLiteral("UPDATE tbgCidade SET nmCidade = :n, flHomologado = COALESCE(:h, flHomologado) WHERE idCidade = :id"),
               {{QStringLiteral("n"), nome}, {QStringLiteral("h"), h.isNull() ? QVariant() : QVariant(h.toBool() ? 1 : 0)},
                {QStringLiteral("id"), id}});
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgCidade"), {idCidade}, [](ProcContext& c) {
        excluiSemReferencias(c, QStringLiteral("tbgCidade"), QStringLiteral("idCidade"), idCidade);
    });
}

void registraBairros() {
    const QStringList params{idBairro, idCidade, nmBairro};
    db::ProcRegistry::add(QStringLiteral("SPItbgBairro"), params, [](ProcContext& c) {
        const QString nome = texto(c, nmBairro);
        if (nome.isEmpty() || !existeCidade(c, chave(c, idCidade))) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = insere(c, QStringLiteral("INSERT INTO tbgBairro (idCidade, nmBairro) VALUES (:c, :n) RETURNING idBairro"),
                                 {{QStringLiteral("c"), chave(c, idCidade)}, {QStringLiteral("n"), nome}});
        c.out(idBairro, id);
        c.setRetorno(id);
    });

    // A district never moves to another city.
    db::ProcRegistry::add(QStringLiteral("SPUtbgBairro"), params, [](ProcContext& c) {
        const qint64 id = chave(c, idBairro);
        const QString nome = texto(c, nmBairro);
        const qint64 cidadeAtual = paiDe(c, QStringLiteral("SELECT idCidade FROM tbgBairro WHERE idBairro = :id"), id);
        if (nome.isEmpty() || cidadeAtual == 0 || cidadeAtual != chave(c, idCidade)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("UPDATE tbgBairro SET nmBairro = :n WHERE idBairro = :id"),
               {{QStringLiteral("n"), nome}, {QStringLiteral("id"), id}});
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgBairro"), {idBairro}, [](ProcContext& c) {
        excluiSemReferencias(c, QStringLiteral("tbgBairro"), QStringLiteral("idBairro"), idBairro);
    });
}

void registraLogradouros() {
    const QStringList params{idLogradouro, idBairro, nmLogradouro, cdCEP};
    db::ProcRegistry::add(QStringLiteral("SPItbgLogradouro"), params, [](ProcContext& c) {
        const QString nome = texto(c, nmLogradouro);
        if (nome.isEmpty() || !existeBairro(c, chave(c, idBairro))) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = insere(c, QStringLiteral(
            "INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES (:b, :n, :cep) RETURNING idLogradouro"),
            {{QStringLiteral("b"), chave(c, idBairro)}, {QStringLiteral("n"), nome}, {QStringLiteral("cep"), textoOuNulo(c, cdCEP)}});
        c.out(idLogradouro, id);
        c.setRetorno(id);
    });

    // A street never moves to another district.
    db::ProcRegistry::add(QStringLiteral("SPUtbgLogradouro"), params, [](ProcContext& c) {
        const qint64 id = chave(c, idLogradouro);
        const QString nome = texto(c, nmLogradouro);
        const qint64 bairroAtual = paiDe(c, QStringLiteral("SELECT idBairro FROM tbgLogradouro WHERE idLogradouro = :id"), id);
        if (nome.isEmpty() || bairroAtual == 0 || bairroAtual != chave(c, idBairro)) {
            c.setRetorno(-1);
            return;
        }
        c.exec(QStringLiteral("UPDATE tbgLogradouro SET nmLogradouro = :n, cdCEP = :cep WHERE idLogradouro = :id"),
               {{QStringLiteral("n"), nome}, {QStringLiteral("cep"), textoOuNulo(c, cdCEP)}, {QStringLiteral("id"), id}});
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgLogradouro"), {idLogradouro}, [](ProcContext& c) {
        excluiSemReferencias(c, QStringLiteral("tbgLogradouro"), QStringLiteral("idLogradouro"), idLogradouro);
    });
}

// The names of the postal-code service become registry rows: the state must
// exist; city, district and street are found by name (case and accents
// ignored) or created. A reply without a district files the street under a
// district named "N/D" of that city.
void registraLogradouroAPI() {
    db::ProcRegistry::add(QStringLiteral("SPItbgLogradouroAPi"),
                          {idLogradouro, nmLogradouro, cdCEP, sgEstado, nmCidade, nmBairro, dsComplemento, cdCidade}, [](ProcContext& c) {
        const db::Dialect& d = c.dialect();
        const QString rua = texto(c, nmLogradouro).left(100);
        const QString cidade = texto(c, nmCidade).left(100);
        QString bairro = texto(c, nmBairro).left(100);
        if (bairro.isEmpty()) bairro = QStringLiteral("N/D");
        const QString uf = texto(c, sgEstado);
        c.out(dsComplemento, QVariant());
        c.out(idLogradouro, QVariant());
        if (rua.isEmpty() || rua == QLatin1String("N/D") || cidade.isEmpty() || cidade == QLatin1String("N/D")) {
            c.setRetorno(-1);
            return;
        }
        // Locking the state row makes concurrent look-ups of the same names
        // create each city, district and street once.
        const QVariant estado = c.scalar(
            QStringLiteral("SELECT idEstado FROM tbgEstado WHERE UPPER(sgEstado) = UPPER(:uf)") + d.forUpdate(),
            {{QStringLiteral("uf"), uf}});
        if (estado.isNull()) {
            c.setRetorno(-1);
            return;
        }
        // The row found (its key, and its second column in `outra`) or, when
        // none, the new one's key.
        const auto achaOuCria = [&c, &d](const QString& busca, const QString& cria, qint64 pai, const QString& nome,
                                         QVariant* outra = nullptr) {
            const db::ResultSet achado = c.exec(busca + QStringLiteral(" AND ") +
                                                    d.equalsFolded(QStringLiteral("TRIM(nome)"), QStringLiteral(":nome")) +
                                                    QStringLiteral(" ORDER BY id") + db::Dialect::limit(1),
                                                {{QStringLiteral("pai"), pai}, {QStringLiteral("nome"), nome}});
            if (achado.rowCount() > 0) {
                if (outra) *outra = achado.cell(0, 1);
                return achado.cell(0, 0).toLongLong();
            }
            return insere(c, cria, {{QStringLiteral("pai"), pai}, {QStringLiteral("nome"), nome}});
        };
        QVariant codigoCidade;
        const qint64 idCid = achaOuCria(
            QStringLiteral("SELECT id, cdCidade FROM (SELECT idCidade AS id, nmCidade AS nome, idEstado AS pai, cdCidade FROM tbgCidade) X "
                           "WHERE pai = :pai"),
            QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado, flHomologado) VALUES (:nome, :pai, 0) RETURNING idCidade"),
            estado.toLongLong(), cidade, &codigoCidade);
        // A city without its municipality's code: the service's own code first
        // (it knows the municipality by the CEP); failing that, the official
        // list by name.
        if (codigoCidade.isNull()) {
            if (const qint64 ibge = chave(c, cdCidade); ibge >= 1000000 && ibge <= 5399999 && ibge / 100000 == estado.toLongLong())
                c.exec(QStringLiteral("UPDATE tbgCidade SET cdCidade = :c WHERE idCidade = :id AND cdCidade IS NULL"),
                       {{QStringLiteral("c"), ibge}, {QStringLiteral("id"), idCid}});
            preencheCodigoMunicipio(c, idCid);
        }
        const qint64 idBai = achaOuCria(
            QStringLiteral("SELECT id FROM (SELECT idBairro AS id, nmBairro AS nome, idCidade AS pai FROM tbgBairro) X WHERE pai = :pai"),
            QStringLiteral("INSERT INTO tbgBairro (nmBairro, idCidade) VALUES (:nome, :pai) RETURNING idBairro"), idCid, bairro);
        const db::ResultSet achado = c.exec(
            QStringLiteral("SELECT idLogradouro, cdCEP FROM tbgLogradouro WHERE idBairro = :b AND ") +
                d.equalsFolded(QStringLiteral("TRIM(nmLogradouro)"), QStringLiteral(":n")) +
                QStringLiteral(" ORDER BY idLogradouro") + db::Dialect::limit(1),
            {{QStringLiteral("b"), idBai}, {QStringLiteral("n"), rua}});
        qint64 id = 0;
        const QString cep = texto(c, cdCEP);
        if (achado.rowCount() > 0) {
            id = achado.cell(0, 0).toLongLong();
            // A street registered without a CEP takes the one the service gave.
            if (achado.cell(0, 1).isNull() && !cep.isEmpty())
                c.exec(QStringLiteral("UPDATE tbgLogradouro SET cdCEP = :cep WHERE idLogradouro = :id AND cdCEP IS NULL"),
                       {{QStringLiteral("cep"), cep}, {QStringLiteral("id"), id}});
        } else {
            id = insere(c, QStringLiteral(
                "INSERT INTO tbgLogradouro (idBairro, nmLogradouro, cdCEP) VALUES (:b, :n, :cep) RETURNING idLogradouro"),
                {{QStringLiteral("b"), idBai}, {QStringLiteral("n"), rua},
                 {QStringLiteral("cep"), cep.isEmpty() ? QVariant() : QVariant(cep)}});
        }
        c.out(idLogradouro, id);
        c.setRetorno(id);
    });
}

void registraCorrecoes() {
    db::ProcRegistry::add(QStringLiteral("SPUCorrigeCidade"), {QStringLiteral("@idCidadeNova"), QStringLiteral("@idCidadeAnterior")},
                          [](ProcContext& c) {
        corrige(c, QStringLiteral("tbgCidade"), existeCidade, QStringLiteral("@idCidadeNova"), QStringLiteral("@idCidadeAnterior"));
    });
    db::ProcRegistry::add(QStringLiteral("SPUCorrigeBairro"), {QStringLiteral("@idBairroNovo"), QStringLiteral("@idBairroAntigo")},
                          [](ProcContext& c) {
        corrige(c, QStringLiteral("tbgBairro"), existeBairro, QStringLiteral("@idBairroNovo"), QStringLiteral("@idBairroAntigo"));
    });
    db::ProcRegistry::add(QStringLiteral("SPUCorrigeLogradouro"),
                          {QStringLiteral("@idLogradouroNovo"), QStringLiteral("@idLogradouroAntigo")}, [](ProcContext& c) {
        corrige(c, QStringLiteral("tbgLogradouro"), existeLogradouro, QStringLiteral("@idLogradouroNovo"),
                QStringLiteral("@idLogradouroAntigo"));
    });
}

} // namespace

void registerTbgEndereco() {
    registraEstados();
    registraCidades();
    registraBairros();
    registraLogradouros();
    registraLogradouroAPI();
    registraCorrecoes();
}

} // namespace database
