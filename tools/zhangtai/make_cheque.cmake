# Makes the desk's sample cheque from the project's sample template: the payment password is
# printed and the cheque's number gets an area of its own. Run with -DXML=... (edited in place).
file(READ ${XML} text)
string(REPLACE " isprint=\"false\"" "" text "${text}")
string(REPLACE "</template>"
  "  <area id=\"chequeno\" desc=\"支票号码\" type=\"text\" align=\"left\" left=\"150.000\" top=\"62.000\" width=\"80.000\" height=\"7.000\" />\n</template>"
  text "${text}")
file(WRITE ${XML} "${text}")
