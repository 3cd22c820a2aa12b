#!/usr/bin/python3
"""Writes legado.xls, the .xls fixture of the workbook reader tests.
Needs Debian's python3-xlwt:  /usr/bin/python3 make_legado_xls.py"""
import datetime
import os

import xlwt

book = xlwt.Workbook(encoding="utf-8")
clientes = book.add_sheet("Clientes")
data = xlwt.easyxf(num_format_str="dd/mm/yyyy")
for col, title in enumerate(["Código", "Nome", "Saldo", "Nascimento"]):
    clientes.write(0, col, title)
clientes.write(1, 0, 101)
clientes.write(1, 1, "José da Conceição")
clientes.write(1, 2, 1234.56)
clientes.write(1, 3, datetime.date(1980, 2, 29), data)
clientes.write(2, 0, 102)
clientes.write(2, 1, "Maria Ávila")
clientes.write(2, 2, -0.5)
book.add_sheet("Resumo").write(0, 0, "Total")
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "legado.xls"))
