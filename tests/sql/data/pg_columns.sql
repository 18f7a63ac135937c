-- The columns of one table as PostgreSQL's catalog lists them; the name is the
-- psql variable t, quoted by psql itself.
select column_name || E'\t' || data_type || E'\t' || coalesce(column_default, '-')
  from information_schema.columns where table_schema = 'public' and table_name = :'t'
  order by ordinal_position;
