object Other: TOtherForm
  Caption = #55357#56832
end
