/* header
   comment */
update "Order Items" set qty = :qty, note = 'a' || 'b'
where id = :id and (price / 2) > 1.5e3;
insert into t (a, b) values (-1, .25);
