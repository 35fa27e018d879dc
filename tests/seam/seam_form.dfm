object SeamForm: TSeamForm
  Caption = '継ぎ目 seam'
  ClientWidth = 320
end
