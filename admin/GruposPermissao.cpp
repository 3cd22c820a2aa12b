#include "GruposPermissao.h"
#include "core/Local.h"
#include "core/ufrmCad_SubDetalhe.h"

#include <QTreeWidget>

namespace GruposPermissao {

void Monta(TfrmCad_SubDetalhe& f) {
    db::Query& q = *f.qryGrupo;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(QStringLiteral("SELECT G.idGrupo, G.nmGrupo FROM segGrupo G ORDER BY G.nmGrupo"));
    Local->AbreConexao(q);
    f.LsvGrupo->clear();
    for (q.First(); !q.Eof(); q.Next())
        f.AdicionaGrupo(q.FieldByName(QStringLiteral("nmGrupo")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("idGrupo")).AsInteger());
}

} // namespace GruposPermissao
